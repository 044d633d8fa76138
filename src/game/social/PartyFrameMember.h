#pragma once

#include <string>

// The party frames draw this record and the party model in game/ builds it, so it lives here
// in the app's namespace.
namespace talmire::app {

// One other member of the own party as the party frames show it.
struct PartyFrameMember {
    std::string characterId;
    std::string name;
    bool isLeader = false;
    // The member's character is in the world model; otherwise statusText says where it is.
    bool inZone = false;
    bool dead = false;
    double hp = 0, mp = 0, sp = 0;
    double hpMax = 0, mpMax = 0, spMax = 0;
    std::string statusText;
};

}  // namespace talmire::app
