#pragma once

#include "median.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// Figures of this program and of its peer doing the same work, taken in alternating rounds: the
// peer goes first in every other round, so that neither side always meets the caches the other
// warmed or the machine's load at the same moment.
struct Rounds {
    std::vector<double> ours, peer;

    template <class Ours, class Peer> static Rounds alternate(int count, Ours&& ours, Peer&& peer) {
        Rounds rounds;
        for (int round = 0; round < count; ++round) {
            if (round % 2 == 0) {
                rounds.ours.push_back(ours());
                rounds.peer.push_back(peer());
            } else {
                rounds.peer.push_back(peer());
                rounds.ours.push_back(ours());
            }
        }
        return rounds;
    }

    // Each round's ratio of ours to the peer's.
    std::vector<double> ratios() const {
        std::vector<double> made;
        for (size_t i = 0; i < ours.size() && i < peer.size(); ++i)
            made.push_back(ours[i] / peer[i]);
        return made;
    }
};

// "median (lowest–highest)" of the values, with the given format for each number.
inline void printSpread(const char* format, const std::vector<double>& values) {
    const auto [low, high] = std::ranges::minmax(values);
    std::printf(format, median(values));
    std::printf(" (");
    std::printf(format, low);
    std::printf("–");
    std::printf(format, high);
    std::printf(")");
}

// One line: the medians of both sides with their spread, and the median ratio with its spread.
inline void printRounds(const char* what, const char* peerName, const char* unit,
                        const Rounds& rounds, const char* goal) {
    std::printf("  %-30s ours ", what);
    printSpread("%.1f", rounds.ours);
    std::printf(" %s   %s ", unit, peerName);
    printSpread("%.1f", rounds.peer);
    std::printf(" %s   ratio ", unit);
    printSpread("%.2f", rounds.ratios());
    std::printf("%s%s\n", *goal ? "  goal " : "", goal);
}
