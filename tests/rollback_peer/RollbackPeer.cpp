// One peer of a two-process rollback test (test code only): runs the engine headless with a small
// game made by the data-file writer (a managed player object per player whose Step moves it by its
// input and draws a random number into a member), over the UDP peer back end on 127.0.0.1.
//
//   rollback_peer --player P --ports LOCAL,REMOTE --frames N [--delay D] [--inputs FILE]
//                 [--desync F] [--out FILE] [--folder DIR] [--timeout SECONDS]
//
// --inputs holds one line per frame of hexadecimal input bytes (the local player's scripted input);
// --desync adds 1 to player 0's managed variable "score" at frame F on this peer; --out receives one
// line "frame checksum" per confirmed frame; --folder is where desync blobs are exchanged. At the
// end one line of counts goes to stdout. Exit status: 0 done, 3 a desync was seen, 2 timeout or
// bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "RollbackPeerGame.h"

namespace
{
bool ReadInputs(const char* path, std::vector<std::vector<uint8_t>>* out)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < line.size() && bytes.size() < 30; i += 2)
            bytes.push_back(static_cast<uint8_t>(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16)));
        out->push_back(bytes);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    RollbackPeerConfig config;
    config.inputSize = 2;
    const char* outPath = nullptr;
    double timeoutSeconds = 30;
    int32_t desyncFrame = -1;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--player")
            config.player = std::atoi(value);
        else if (name == "--ports")
            std::sscanf(value, "%d,%d", &config.localPort, &config.remotePort);
        else if (name == "--delay")
            config.delay = std::atoi(value);
        else if (name == "--frames")
            config.frames = std::atoi(value);
        else if (name == "--inputs")
        {
            if (!ReadInputs(value, &config.inputs)) return 2;
        }
        else if (name == "--desync")
            desyncFrame = std::atoi(value);
        else if (name == "--out")
            outPath = value;
        else if (name == "--folder")
            config.exchangeFolder = value;
        else if (name == "--timeout")
            timeoutSeconds = std::atof(value);
        else
            return 2;
    }
    if ((config.player != 0 && config.player != 1) || config.localPort <= 0 || config.remotePort <= 0 ||
        config.frames <= 0 || config.delay < 0 || config.delay >= ROLLBACK_PEER_MAX_PREDICTION)
        return 2;
    FILE* out = outPath != nullptr ? std::fopen(outPath, "w") : nullptr;
    config.checksumOut = out;

    RollbackPeerResult result;
    const int status = RollbackPeerGame_Run(config, desyncFrame, timeoutSeconds, &result);
    const RollbackPeerCounts& c = result.counts;
    std::printf("peer %d: frames %d confirmed %d rollbacks %d stalls %d accepted %d foreign %d malformed %d "
                "wrong-peer %d desync %d\n",
                config.player, result.frames, result.confirmed, c.rollbacks, c.stalls, c.accepted, c.foreign,
                c.malformed, c.wrongPeer, result.desyncFrame);
    std::fflush(stdout);
    if (out != nullptr) std::fclose(out);
    // The process ends here: the engine's tables go with it.
    std::_Exit(status);
}
