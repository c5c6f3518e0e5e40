#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What the test plug-in (tests/model/ProbePlugin.cpp) was asked, read from
// the journal it appends to in the engines' host processes. The journal is
// named in the environment, which the hosts of engines made after the probe
// inherit. One line per call: "PID CALL ID" ("PID init PARAMETER DIRECTORY").
struct Probe {
    explicit Probe(const char* /*library*/)
    {
        char name[] = "/tmp/vorlane-probe-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;
        setenv("VORLANE_PROBE_JOURNAL", path.c_str(), 1);
        openGate(false);
    }
    ~Probe()
    {
        unsetenv("VORLANE_PROBE_JOURNAL");
        std::remove(path.c_str());
        std::remove((path + ".gate").c_str());
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    struct Line {
        long pid;
        std::string call;
        std::string rest;
    };
    std::vector<Line> lines() const
    {
        std::vector<Line> result;
        std::ifstream in(path);
        std::string text;
        while (std::getline(in, text)) {
            std::istringstream fields(text);
            Line line{0, "", ""};
            fields >> line.pid >> line.call;
            std::getline(fields >> std::ws, line.rest);
            result.push_back(line);
        }
        return result;
    }
    int count(const std::string& call) const
    {
        int n = 0;
        for (const Line& line : lines())
            n += line.call == call;
        return n;
    }
    // The directory the last init was given.
    std::string directory() const
    {
        std::string result;
        for (const Line& line : lines())
            if (line.call == "init") {
                const size_t space = line.rest.find(' ');
                result = space == std::string::npos ? std::string() : line.rest.substr(space + 1);
            }
        return result;
    }
    // The instance id of the last call that named one.
    int lastId() const
    {
        int id = -100;
        for (const Line& line : lines())
            if (line.call != "init" && line.call != "waiting" && line.call != "waited")
                id = std::stoi(line.rest);
        return id;
    }
    int moveBacks() const { return count("moveBack"); }
    int releases() const { return count("release"); }
    // Moves that wait (for the stop or the gate) right now.
    int waiting() const { return count("waiting") - count("waited"); }
    // A move of the gated behaviour returns once the gate is open.
    void openGate(bool open) const
    {
        const std::string gate = path + ".gate";
        if (open)
            std::ofstream(gate).put('\n');
        else
            std::remove(gate.c_str());
    }
    std::string path;
};

// The probe's behaviours, chosen by the init parameter.
enum ProbeBehaviour {
    PROBE_FIRST_EMPTY = 0,
    PROBE_WAIT_FOR_STOP = 1,
    PROBE_GATED = 5,
    PROBE_SLOW = 6,
    PROBE_CRASHES = 7,
    PROBE_HANGS = 8,
    PROBE_ABORTS = 9,
    PROBE_HANGS_IN_INIT = 10,
    PROBE_CRASHES_IN_INIT = 11,
    PROBE_THIRD_MOVE_CRASHES = 12,
    PROBE_SLOW_INIT = 1000,
};
