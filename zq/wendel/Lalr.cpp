/*
 * Turns a grammar into LALR(1) parse tables. The Builder first computes which nonterminals can be
 * empty and what each can begin with, then finds the states, then the lookaheads of their kernel
 * items, and last fills in the actions and renumbers the states. Each stage reads what the earlier
 * ones stored in the members, so their order is fixed. Sets of terminals are 64-bit masks with bit
 * t standing for terminal t.
 */
#include "zq/wendel/Lalr.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>

namespace zq::wendel::lalr {

namespace {

using Mask = std::uint64_t;
// The dummy lookahead of the propagation step.
constexpr Mask propagateBit = Mask(1) << 63;

class Builder {
public:
    // Keeps only a reference to the grammar, which must outlive the Builder. A production whose
    // lhs is out of range makes at() throw.
    explicit Builder(const Grammar& g) : g_(g), byLhs_(g.nonterminalCount) {
        // Terminals use bits 0 to 62 at most, because bit 63 is propagateBit.
        if (g.terminalCount < 1 || g.terminalCount > 63) throw std::invalid_argument("lalr: 1 to 63 terminals");
        for (int p = 0; p < int(g.productions.size()); ++p) byLhs_.at(g.productions[p].lhs).push_back(p);
        computeFirstSets();
    }

    Automaton run() {
        buildLr0();
        computeLookaheads();
        Automaton a;
        a.states.resize(kernels_.size());
        for (int s = 0; s < int(kernels_.size()); ++s) fillState(s, a.states[s]);
        return renumber(std::move(a));
    }

private:
    bool isTerminal(int symbol) const { return symbol < g_.terminalCount; }
    int nonterminal(int symbol) const { return symbol - g_.terminalCount; }
    const std::vector<int>& rhs(int p) const { return g_.productions[p].rhs; }
    int symbolCount() const { return g_.terminalCount + g_.nonterminalCount; }

    // Repeats over all productions until nothing changes. Sets only gain bits and nullable flags
    // only turn true, so the loop ends. For A -> B c where B can be empty, FIRST(A) receives
    // FIRST(B) and c; without the empty case the scan stops after B.
    void computeFirstSets() {
        nullable_.assign(g_.nonterminalCount, false);
        first_.assign(g_.nonterminalCount, 0);
        for (bool changed = true; changed;) {
            changed = false;
            for (const Production& p : g_.productions) {
                Mask f = first_[p.lhs];
                bool allNullable = true;
                for (int s : p.rhs) {
                    if (isTerminal(s)) {
                        f |= Mask(1) << s;
                        allNullable = false;
                        break;
                    }
                    f |= first_[nonterminal(s)];
                    if (!nullable_[nonterminal(s)]) {
                        allNullable = false;
                        break;
                    }
                }
                if (f != first_[p.lhs] || (allNullable && !nullable_[p.lhs])) {
                    first_[p.lhs] = f;
                    nullable_[p.lhs] = nullable_[p.lhs] || allNullable;
                    changed = true;
                }
            }
        }
    }

    // FIRST of rhs(p)[from..] followed by the lookaheads `follow`.
    Mask firstOf(int p, std::size_t from, Mask follow) const {
        Mask m = 0;
        for (std::size_t i = from; i < rhs(p).size(); ++i) {
            int s = rhs(p)[i];
            if (isTerminal(s)) return m | (Mask(1) << s);
            m |= first_[nonterminal(s)];
            if (!nullable_[nonterminal(s)]) return m;
        }
        // Reached only when everything after `from` can be empty, or nothing is there. For an item
        // A -> x . B the rest after B is empty, so the closure items of B inherit the whole mask
        // of that item.
        return m | follow;
    }

    // The LR(1) closure of items with lookahead sets, in a stable order.
    std::vector<std::pair<Item, Mask>> closure(std::vector<std::pair<Item, Mask>> items) const {
        std::map<Item, std::size_t> index;
        for (std::size_t i = 0; i < items.size(); ++i) index[items[i].first] = i;
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 0; i < items.size(); ++i) {
                // Copied, not referenced, because the push_back below may reallocate items.
                auto [item, mask] = items[i];
                if (item.dot >= int(rhs(item.production).size())) continue;
                int s = rhs(item.production)[item.dot];
                if (isTerminal(s)) continue;
                Mask la = firstOf(item.production, item.dot + 1, mask);
                for (int q : byLhs_[nonterminal(s)]) {
                    Item next{q, 0};
                    auto found = index.find(next);
                    if (found == index.end()) {
                        index[next] = items.size();
                        items.push_back({next, la});
                        changed = true;
                    } else if ((items[found->second].second | la) != items[found->second].second) {
                        // A mask that grows may belong to an item already passed in this sweep, so
                        // `changed` forces another sweep to carry the new bits on.
                        items[found->second].second |= la;
                        changed = true;
                    }
                }
            }
        }
        return items;
    }

    // The masks are zero while the states are being found, since lookaheads_ is not filled yet and
    // the item sets do not depend on it.
    std::vector<std::pair<Item, Mask>> withMasks(int state, bool useLookaheads) const {
        std::vector<std::pair<Item, Mask>> items;
        for (std::size_t k = 0; k < kernels_[state].size(); ++k)
            items.push_back({kernels_[state][k], useLookaheads ? lookaheads_[state][k] : 0});
        return items;
    }

    void buildLr0() {
        kernels_.push_back({Item{g_.startProduction, 0}});
        access_.push_back(-1);
        kernelIndex_[kernels_[0]] = 0;
        // kernels_ grows inside the loop and so serves as the work list: each state found is
        // expanded in turn until no new kernel appears.
        for (std::size_t s = 0; s < kernels_.size(); ++s) {
            // The ordered map makes the numbering of new states repeatable for the same grammar.
            std::map<int, std::vector<Item>> bySymbol;
            for (auto& [item, mask] : closure(withMasks(int(s), false))) {
                if (item.dot < int(rhs(item.production).size()))
                    bySymbol[rhs(item.production)[item.dot]].push_back({item.production, item.dot + 1});
            }
            transitions_.resize(kernels_.size());
            transitions_[s].assign(symbolCount(), -1);
            for (auto& [symbol, kernel] : bySymbol) {
                // Sorting gives equal item sets the same key in kernelIndex_, and kernelPosition
                // relies on it for its binary search.
                std::sort(kernel.begin(), kernel.end());
                kernel.erase(std::unique(kernel.begin(), kernel.end()), kernel.end());
                auto found = kernelIndex_.find(kernel);
                int target;
                if (found == kernelIndex_.end()) {
                    target = int(kernels_.size());
                    kernelIndex_[kernel] = target;
                    kernels_.push_back(kernel);
                    // One symbol per state is enough: every item in this kernel has its dot just
                    // after that symbol, so no other symbol can lead to the same kernel.
                    access_.push_back(symbol);
                } else {
                    target = found->second;
                }
                transitions_[s][symbol] = target;
            }
        }
        transitions_.resize(kernels_.size());
    }

    // The item must be in the kernel; for a missing one this would yield an insertion point, not a
    // match.
    int kernelPosition(int state, const Item& item) const {
        const auto& k = kernels_[state];
        return int(std::lower_bound(k.begin(), k.end(), item) - k.begin());
    }

    // Closes each kernel item with only the dummy lookahead. Real terminals that appear in the
    // closure belong to the target item outright; where the dummy survives, the target also
    // inherits whatever the source item has. With start -> S and S -> a, the dummy reaches S -> .
    // a, so an edge later carries the end of the text to S -> a . and allows its reduction there.
    void computeLookaheads() {
        lookaheads_.resize(kernels_.size());
        for (std::size_t s = 0; s < kernels_.size(); ++s) lookaheads_[s].assign(kernels_[s].size(), 0);
        lookaheads_[0][0] = Mask(1); // the end of the text follows the start item
        // (state, kernel item) -> the kernel items its lookaheads propagate to
        std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> edges;
        for (int s = 0; s < int(kernels_.size()); ++s) {
            for (int k = 0; k < int(kernels_[s].size()); ++k) {
                for (auto& [item, mask] : closure({{kernels_[s][k], propagateBit}})) {
                    if (item.dot >= int(rhs(item.production).size())) continue;
                    int target = transitions_[s][rhs(item.production)[item.dot]];
                    int pos = kernelPosition(target, {item.production, item.dot + 1});
                    lookaheads_[target][pos] |= mask & ~propagateBit;
                    if (mask & propagateBit) edges.push_back({{s, k}, {target, pos}});
                }
            }
        }
        // Masks are only ever or-ed together, so this reaches a fixed point even when the edges
        // form cycles.
        for (bool changed = true; changed;) {
            changed = false;
            for (auto& [from, to] : edges) {
                Mask m = lookaheads_[to.first][to.second] | lookaheads_[from.first][from.second];
                if (m != lookaheads_[to.first][to.second]) {
                    lookaheads_[to.first][to.second] = m;
                    changed = true;
                }
            }
        }
    }

    // Several items of a state can ask for the same shift. Dropping repeats keeps a cell with more
    // than one action a sign of a real conflict.
    static void addAction(std::vector<Action>& cell, Action a) {
        if (std::find(cell.begin(), cell.end(), a) == cell.end()) cell.push_back(a);
    }

    void fillState(int s, State& out) const {
        out.kernel = kernels_[s];
        out.accessSymbol = access_[s];
        out.actions.assign(g_.terminalCount, {});
        out.gotos.assign(g_.nonterminalCount, -1);
        out.shifts.assign(g_.terminalCount, -1);
        for (int x = 0; x < symbolCount(); ++x) {
            int t = transitions_[s][x];
            if (t < 0) continue;
            if (isTerminal(x)) {
                out.shifts[x] = t;
            } else {
                out.gotos[nonterminal(x)] = t;
            }
        }
        // Closed again with the final lookaheads, because items of empty productions are not in
        // the kernel and get their reduce lookaheads only here.
        for (auto& [item, mask] : closure(withMasks(s, true))) {
            const auto& r = rhs(item.production);
            if (item.dot < int(r.size())) {
                if (isTerminal(r[item.dot]))
                    addAction(out.actions[r[item.dot]], {Action::Kind::Shift, out.shifts[r[item.dot]]});
                continue;
            }
            if (r.empty()) out.emptyItems.push_back(item);
            if (item.production == g_.startProduction) {
                // The completed start production accepts on terminal 0 and is never entered as a
                // reduction.
                if (mask & 1) addAction(out.actions[0], {Action::Kind::Accept, 0});
                continue;
            }
            for (int t = 0; t < g_.terminalCount; ++t)
                if (mask & (Mask(1) << t)) addAction(out.actions[t], {Action::Kind::Reduce, item.production});
        }
        std::sort(out.emptyItems.begin(), out.emptyItems.end());
    }

    // State 0 first, then the states entered by a terminal, then the rest,
    // each group in the order of discovery.
    Automaton renumber(Automaton a) const {
        int n = int(a.states.size());
        std::vector<int> order;
        order.push_back(0);
        for (int s = 1; s < n; ++s)
            if (isTerminal(a.states[s].accessSymbol)) order.push_back(s);
        for (int s = 1; s < n; ++s)
            if (!isTerminal(a.states[s].accessSymbol)) order.push_back(s);
        // order maps new numbers to old ones, newNumber the reverse. If states 1, 2 and 3 are
        // entered by a nonterminal, a terminal and a terminal, order is 0, 2, 3, 1 and newNumber
        // is 0, 3, 1, 2.
        std::vector<int> newNumber(n);
        for (int i = 0; i < n; ++i) newNumber[order[i]] = i;
        auto map = [&](int s) { return s < 0 ? s : newNumber[s]; };
        Automaton out;
        out.states.resize(n);
        for (int i = 0; i < n; ++i) {
            State st = std::move(a.states[order[i]]);
            // Everything that holds a state number is remapped, with -1 kept. Reduce targets are
            // production numbers and must stay as they are.
            for (int& t : st.gotos) t = map(t);
            for (int& t : st.shifts) t = map(t);
            for (auto& cell : st.actions)
                for (Action& act : cell)
                    if (act.kind == Action::Kind::Shift) act.target = map(act.target);
            out.states[i] = std::move(st);
        }
        return out;
    }

    const Grammar& g_;
    std::vector<std::vector<int>> byLhs_;
    std::vector<bool> nullable_;
    std::vector<Mask> first_;
    // kernels_, access_, transitions_ and lookaheads_ share one index, the state number in order
    // of discovery.
    std::vector<std::vector<Item>> kernels_;
    std::vector<int> access_;
    std::map<std::vector<Item>, int> kernelIndex_;
    // Indexed by state, then by symbol with terminals first; -1 means no transition.
    std::vector<std::vector<int>> transitions_;
    // Entry [s][k] belongs to the item kernels_[s][k].
    std::vector<std::vector<Mask>> lookaheads_;
};

} // namespace

Automaton build(const Grammar& grammar) { return Builder(grammar).run(); }

} // namespace zq::wendel::lalr
