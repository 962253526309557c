// The three input codes of the game options page: five symbols each from player 1's input.
#pragma once

namespace vexa {
class Input;
struct PlayerInput;
}

namespace vexa::frontend {

// Player 1's input as one symbol: the first that holds of punch, super blow, left, right, down, up.
enum CodeSymbol : int {
    CodeNone = -1,
    CodeUp = 0,
    CodeDown = 1,
    CodeRight = 2,
    CodeLeft = 3,
    CodeSuperBlow = 4,
    CodePunch = 5,
};

constexpr int kCodeCount = 3;
constexpr int kCodeLength = 5;

// The codes' symbols, in code order; the game options page gives each its effect.
extern const int kMenuCodes[kCodeCount][kCodeLength];

int codeSymbol(const PlayerInput& input);

class MenuCodeDetector {
public:
    void reset();
    // The index of the code this input completes, else -1. A symbol counts once until every
    // input is released; a wrong one restarts a code; a code completes once between resets.
    int feed(const Input& input);
    int feedSymbol(int symbol);

    int progress(int code) const { return progress_[code]; }

private:
    int progress_[kCodeCount] = {};
    bool done_[kCodeCount] = {};
    bool held_ = false;
};

}  // namespace vexa::frontend
