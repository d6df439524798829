#pragma once
// A small LALR(1) table generator: the LR(0) automaton of a grammar with
// LALR(1) lookaheads (by spontaneous generation and propagation), and every
// action of every state, conflicts included. The config parser builds its
// tables with it at start-up from the grammar as written.

#include <cstdint>
#include <vector>

namespace zq::wendel::lalr {

// Symbols are numbered terminals first (0 .. terminalCount - 1, terminal 0
// is the end of the text), then nonterminals (terminalCount + id).
struct Production {
    int lhs; // nonterminal id
    std::vector<int> rhs;
};

struct Grammar {
    int terminalCount = 0;
    int nonterminalCount = 0;
    std::vector<Production> productions;
    // The production of the start symbol: start -> X, accepted on terminal 0.
    int startProduction = 0;
};

struct Item {
    int production;
    int dot;
    friend bool operator==(const Item&, const Item&) = default;
    friend auto operator<=>(const Item&, const Item&) = default;
};

struct Action {
    enum class Kind : std::uint8_t { Shift, Reduce, Accept };
    Kind kind;
    int target; // the state of a shift, the production of a reduce
    friend bool operator==(const Action&, const Action&) = default;
};

struct State {
    std::vector<Item> kernel;                 // sorted
    std::vector<Item> emptyItems;             // closure items of empty productions
    int accessSymbol = -1;                    // the symbol that leads into the state; -1 for state 0
    std::vector<std::vector<Action>> actions; // per terminal; more than one is a conflict
    std::vector<int> gotos;                   // per nonterminal; -1 when there is none
    std::vector<int> shifts;                  // per terminal; -1 when there is none
};

struct Automaton {
    std::vector<State> states;
};

// Builds the automaton. State 0 is the start state; the other states are
// numbered so that every state entered by a terminal comes before every
// state entered only by a nonterminal.
Automaton build(const Grammar& grammar);

} // namespace zq::wendel::lalr
