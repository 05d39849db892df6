// The numbers of the game's message-bus events (posted with trigger_event, delivered by the game
// manager in its Step). Every number from kFirst to kLast has a subscription; 28, 46, 47, 48 and
// 80 to 84 are never posted. The payload fields are members in GameNames.inc.
#pragma once

#include <cstdint>

namespace game::evt
{
inline constexpr int32_t kFirst = 0;
inline constexpr int32_t kLast = 91;

// Game flow and music.
inline constexpr int32_t kTitleStarted = 0;
inline constexpr int32_t kTitleLogoShown = 1;
inline constexpr int32_t kMenuStarted = 2;
inline constexpr int32_t kMenusToGame = 3;
inline constexpr int32_t kGameBegins = 4;           // {mode}
inline constexpr int32_t kPhantomMusicMayStart = 5; // {}
inline constexpr int32_t kPhantomFadeOutDone = 6;
inline constexpr int32_t kCharacterSwapped = 7; // {anchor}
inline constexpr int32_t kScreenLeft = 29;
inline constexpr int32_t kPlayAbandoned = 30;
inline constexpr int32_t kBeat = 55;     // {beat}
inline constexpr int32_t kHalfBeat = 56; // {halfBeat, beat}
inline constexpr int32_t kMusicVolumeChanged = 57;
inline constexpr int32_t kSfxVolumeChanged = 58;

// Play.
inline constexpr int32_t kPlayerJumped = 8;          // {x, y}
inline constexpr int32_t kPlayerRan = 9;             // {x, y, facing}
inline constexpr int32_t kDiscJumpedOver = 10;       // {target, currentCount}
inline constexpr int32_t kLandingScores = 11;        // {array, hypeMode}
inline constexpr int32_t kMultiplierUp = 12;         // {multiplier}
inline constexpr int32_t kPlayerDoubleJumped = 13;   // {}
inline constexpr int32_t kPlayerHit = 14;            // {}
inline constexpr int32_t kDeathPlayedOut = 15;       // {}
inline constexpr int32_t kLandingCleared = 16;       // {rotoCount}
inline constexpr int32_t kTimePickup = 17;           // {x, y}
inline constexpr int32_t kBarragePickup = 18;        // {x, y}
inline constexpr int32_t kBarrageRewardApplied = 19; // {x, y, amt}
inline constexpr int32_t kDiscBounced = 20;          // {x, y, angle}
inline constexpr int32_t kTimerRunningOut = 21;
inline constexpr int32_t kTimerRanOut = 22;
inline constexpr int32_t kHypeStarted = 23;     // {}
inline constexpr int32_t kBarrageCoolDown = 24; // {count}
inline constexpr int32_t kTrailEffectDue = 25;  // {x, y}
inline constexpr int32_t kLoadout = 26;         // {charIndex, rotodiscIndex, bgIndex}
inline constexpr int32_t kTutorialFirstWaypoint = 53;
inline constexpr int32_t kTutorialGoal = 54;

// Menu and screen sounds.
inline constexpr int32_t kCursorMoved = 27;
inline constexpr int32_t kTouchDragBegan = 31;
inline constexpr int32_t kHighlightChanged = 32;
inline constexpr int32_t kConfirm = 33;
inline constexpr int32_t kBack = 34;
inline constexpr int32_t kPageTurned = 35;
inline constexpr int32_t kSelectionOpened = 36;
inline constexpr int32_t kSelectionChosen = 37;
inline constexpr int32_t kPhantomHighlighted = 38;
inline constexpr int32_t kBarrageHighlighted = 39;
inline constexpr int32_t kNotEnoughTickets = 40;
inline constexpr int32_t kGachaOpened = 41;
inline constexpr int32_t kGachaTick = 42; // {beat}
inline constexpr int32_t kGachaStarted = 43;
inline constexpr int32_t kCapsuleOpened = 44;
inline constexpr int32_t kPrizeTaken = 45;
inline constexpr int32_t kModeUnlocked = 49;
inline constexpr int32_t kRandomIncludedOn = 50;
inline constexpr int32_t kRandomIncludedOff = 51;
inline constexpr int32_t kNotSignedInOpened = 59;

// Game services.
inline constexpr int32_t kSignIn = 60;
inline constexpr int32_t kSignInResult = 61;        // {success}
inline constexpr int32_t kGameEndedWithScore = 62;  // {gameScore, mode}
inline constexpr int32_t kScoreSubmitted = 63;      // {success}
inline constexpr int32_t kShowLeaderboard = 64;     // {showall, index, mode}
inline constexpr int32_t kLeaderboardEntries = 65;  // {}
inline constexpr int32_t kShowAchievements = 66;    // {}
inline constexpr int32_t kAchievementProgress = 67; // {achievementID, percent}
inline constexpr int32_t kAchievementReported = 68; // {success}
inline constexpr int32_t kAchievementsLoaded = 69;  // {success}
inline constexpr int32_t kReportAchievements = 70;  // {}
inline constexpr int32_t kUnlocksChanged = 71;      // {}
inline constexpr int32_t kShowGameService = 72;     // {}
inline constexpr int32_t kLeaderboardViewClosed = 73;

// Ads.
inline constexpr int32_t kShowInterstitial = 74;
inline constexpr int32_t kAdFinished = 75;
inline constexpr int32_t kShowRewarded = 76;
inline constexpr int32_t kRewardPaid = 77; // {reward}
inline constexpr int32_t kConsentFormDue = 78;
inline constexpr int32_t kAdsLoading = 79;

// Cloud save.
inline constexpr int32_t kSaveWritten = 85;
inline constexpr int32_t kCloudFetched = 86;
inline constexpr int32_t kCloudSaveOn = 87;
inline constexpr int32_t kCloudFetchFailed = 88;
inline constexpr int32_t kCloudSaveError = 89; // {msg}

// Input.
inline constexpr int32_t kTouchControlPressed = 52; // {}
inline constexpr int32_t kControllerAttached = 90;
inline constexpr int32_t kControllerLost = 91;
} // namespace game::evt
