// The game-service extension class `GameCenter`, over the local game service (GameServiceLocal.h):
// the local player is always signed in (alias: setting "GameServiceAlias", default "Player"), every
// feature is present, and each request completes on the main thread at the next frame (a job of the
// main-thread queue), posting its outcome as a Social event (70) whose "type" names it. A failure is
// injected per request kind by the setting "GameServiceFail" (section "LocalServices"), a list of:
// auth, view, fetch, save, delete, getdata, resolve, submit, load, report, reset, achievements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Extension/Extension_ClassRegistry.h"
#include "Extensions/GameServiceLocal.h"

// The error codes of the events' "error_code": an injected failure, a store that could not be
// written, a request with a bad argument (an empty name, a conflict index out of range, a
// leaderboard the service does not have).
constexpr double GAME_CENTER_ERROR_INJECTED = 3;
constexpr double GAME_CENTER_ERROR_NOT_WRITTEN = 1;
constexpr double GAME_CENTER_ERROR_INVALID = 17;

// The engine's day number of a date in seconds since 1970.
double GameCenter_DayNumber(double secondsSince1970);

class GameCenter : public ExtensionClassObject
{
  public:
    GameCenter();
    ~GameCenter() override;
    GameCenter(const GameCenter&) = delete;
    GameCenter& operator=(const GameCenter&) = delete;

    double LocalPlayer_Authenticate();
    double LocalPlayer_IsAuthenticated();
    double LocalPlayer_IsUnderage();
    double LocalPlayer_IsMultiplayerGamingRestricted();
    double LocalPlayer_IsPersonalizedCommunicationRestricted();
    std::string LocalPlayer_GetInfo();

    double PresentView_Default();
    double PresentView_Achievements();
    double PresentView_Achievement(std::string id);
    double PresentView_Leaderboards();
    double PresentView_Leaderboard(std::string id, double timeScope, double playerScope);

    double SavedGames_Fetch();
    double SavedGames_Save(std::string name, std::string data);
    double SavedGames_Delete(std::string name);
    double SavedGames_GetData(std::string name);
    double SavedGames_ResolveConflict(double index, std::string data);

    double Leaderboard_Submit(std::string id, double score, double context);
    double Leaderboard_LoadGeneric(std::string id, double timeScope, double rangeStart, double rangeEnd, double playerScope);
    double Leaderboard_LoadGlobal(std::string id, double timeScope, double rangeStart, double rangeEnd);
    double Leaderboard_LoadFriendsOnly(std::string id, double timeScope, double rangeStart, double rangeEnd);

    double Achievement_Report(std::string id, double percent, double showBanner);
    double Achievement_ResetAll();
    double Achievement_Load();

    double AccessPoint_SetActive(double flag);
    double AccessPoint_GetActive();
    double AccessPoint_SetLocation(double location);
    double AccessPoint_GetLocation();
    double AccessPoint_IsPresentingGameCenter();
    double AccessPoint_IsVisible();
    double AccessPoint_SetShowHighlights(double flag);
    double AccessPoint_GetShowHighlights();
    double AccessPoint_GetCoordinate(double component);
    double AccessPoint_PresentWithState(double state);
    double AccessPoint_Present();

    double RegisterCallbacks(double a1, double a2, double a3, double a4);

    // The saved games a conflict resolution picks from, as a JSON list of saved-game objects
    // ("deviceName", "modificationDate", "name"): those of the last fetch that returned two or more.
    std::string ArrayOfConflicts();
    // Replaces that list with a JSON list of such objects; 0 (the list kept) when the text is not one.
    double SetArrayOfConflicts(std::string list);
    // The id the next leaderboard load takes.
    double LastAsyncOpId() { return m_lastAsyncOpId; }
    // Moves the id on to `id`; the ids only grow, so a lower or non-finite value changes nothing
    // (0 then, else 1).
    double SetLastAsyncOpId(double id);
    // The listener's report of a saved game the local player changed elsewhere: posts
    // "GameCenter_SavedGames_DidModify" with "player" and "slot".
    void DidModifySavedGame(const GameServicePlayer& player, const GameServiceSavedGame& game);
    // The state the access point was last presented with (-1 the default), -2 before any.
    int32_t AccessPointPresentedState() const { return m_accessPoint.presentedState; }

  private:
    // What the completions share with the object: the saved games of the last fetch that returned
    // two or more, which a conflict resolution picks from by index.
    struct Shared
    {
        std::vector<GameServiceSavedGame> conflicts;
    };
    struct AccessPoint
    {
        bool active = false;
        int32_t location = 0;
        bool showHighlights = false;
        int32_t presentedState = -2;
    };
    double PresentView();

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    double m_lastAsyncOpId = 0;
    AccessPoint m_accessPoint;
};

// Registers the class "GameCenter" with its methods.
void GameCenter_Register();
// The frame's look at the store: each live object hears of every saved game the local player
// changed elsewhere since the last look (DidModifySavedGame).
void GameCenter_TickServices();
