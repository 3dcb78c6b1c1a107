// The tables' name rules as the form uses them: the effective table of the shown table and of a
// stored one, against the drawing's names.
#include "tool/Unit1.h"

#include <algorithm>

// The drawing's names exist only while JG does. Before FormShow makes it and after FormClose drops
// it, the result is value-initialised, so callers need no check of their own.
TLayerNames TForm1::Names() const {
    if (!JG) return {};
    return {JG->LGrpName, JG->LayName};
}

// One non-empty group or layer name is enough. ShowLiveCount adds its note about missing names
// when this is false and the shown table has rules.
bool TForm1::DrawingHasNames() const {
    if (!JG) return false;
    const auto named = [](const UnicodeString& s) { return !s.empty(); };
    return std::any_of(JG->LGrpName.begin(), JG->LGrpName.end(), named) ||
           std::any_of(JG->LayName.begin(), JG->LayName.end(), named);
}

// Worked out on first use and kept until effectiveValid_ is cleared, so whatever changes the shown
// cells or rules must clear that flag. The options are not part of the result: callers pass them
// on separately, and OptionClicked can leave the flag alone. The reference is to the form's own
// member, which the next recalculation overwrites.
const TEffectiveTable& TForm1::ShownEffective() {
    if (!effectiveValid_) {
        TTableValues lay;
        shown_.Values(lay);
        effective_ = EffectiveTable(lay, shown_.rules, Names());
        effectiveValid_ = true;
    }
    return effective_;
}

// Compares cell values and rules, the two things an effective table depends on besides the names.
// A differing comment does not count, so RunGaibuProc can still use the kept effective table.
bool TForm1::IsShown(const TLayerTable& t) const {
    for (int g = 0; g < 16; ++g)
        for (int l = 0; l < 16; ++l)
            if (shown_.cells[g][l].value != t.lay[g][l]) return false;
    return shown_.rules == t.Rules;
}

// Works from the stored table and leaves the kept result of ShownEffective untouched. The range
// check also guards the index, since tables are numbered from 1 to 20.
TEffectiveTable TForm1::EffectiveOf(int table) const {
    static constexpr TTableValues keepAll{};   // no table chosen: nothing changes
    if (table < 1 || table > 20) return EffectiveTable(keepAll, {}, Names());
    return EffectiveTable(LayTbl[table].lay, LayTbl[table].Rules, Names());
}

void TForm1::SetRules(std::vector<TNameRule> rules) {
    // The list is cut to the limit before refused colours are dropped, so a refused rule still
    // uses up a place: with a limit of 64, 65 rules with one refused among the first 64 end as 63.
    if (rules.size() > static_cast<size_t>(kMaxRules)) rules.resize(kMaxRules);
    for (TNameRule& r : rules) {
        r.group = CutPattern(r.group);
        r.layer = CutPattern(r.layer);
    }
    std::erase_if(rules, [](const TNameRule& r) { return !RuleColourAllowed(r.colour); });
    TGridChange change;
    change.rules = true;
    // The old list is taken from shown_, so callers must edit a copy and leave shown_.rules alone
    // until Commit, or the change would record the new rules as the old ones.
    change.rulesBefore = shown_.rules;
    change.rulesAfter = std::move(rules);
    Commit(std::move(change));
}

// Learns as if the table had no rules and only returns the result; the shown rules stay as they
// are.
TLearntRules TForm1::LearntFromEmpty() {
    if (!Counts) return {};
    return LearnRules({}, LearnCountsOf(*Counts, ShownOptions()), Names());
}

void TForm1::LearnRulesClick() {
    if (!Counts) return;
    TLearntRules learnt = LearnRules(shown_.rules, LearnCountsOf(*Counts, ShownOptions()), Names());
    TGridChange change;
    change.rules = true;
    change.rulesBefore = shown_.rules;
    change.rulesAfter = std::move(learnt.rules);
    Commit(std::move(change));
    EditStatus(RulesLearntMessage(learnt.made, learnt.noRoom));
}

void TForm1::LearnCellsClick() {
    if (!Counts) return;
    TTableValues lay;
    shown_.Values(lay);
    const int made = LearnCells(lay, LearnCountsOf(*Counts, ShownOptions()));
    // A cell whose value learning left alone is passed back as the cell it was, not rebuilt from
    // its number. Rows are groups and columns are layers, both shifted by GridFirst.
    Commit(ChangeRange(SelectAllCells(), [&](int c, int r) {
        return lay[r - GridFirst][c - GridFirst] == shown_.cells[r - GridFirst][c - GridFirst].value
                   ? shown_.cells[r - GridFirst][c - GridFirst]
                   : CellOfValue(lay[r - GridFirst][c - GridFirst]);
    }));
    EditStatus(CellsLearntMessage(made));
}

// Cells, comment and rules travel in one change, so they form a single step of the undo history.
void TForm1::ApplyTableData(const TTableData& t) {
    TGridChange change = ChangeRange(SelectAllCells(), [&](int c, int r) {
        return CellOfValue(ColourRule(t.lay[r - GridFirst][c - GridFirst]));
    });
    change.comment = true;
    change.commentBefore = shown_.comment;
    change.commentAfter = OneLineComment(t.comment);
    change.rules = true;
    change.rulesBefore = shown_.rules;
    change.rulesAfter = t.rules;
    if (change.rulesAfter.size() > static_cast<size_t>(kMaxRules)) change.rulesAfter.resize(kMaxRules);
    Commit(std::move(change));
}

// Taken from the shown state and not from LayTbl, so edits not yet stored are included.
TTableData TForm1::ShownTableData() const {
    TTableData t;
    t.comment = OneLineComment(shown_.comment);
    shown_.Values(t.lay);
    t.rules = shown_.rules;
    return t;
}

bool TForm1::ExportTable(const UnicodeString& path) {
    UnicodeString error;
    const bool saved = SaveTableFile(path, ShownTableData(), &error);
    EditStatus(TableSavedMessage(saved, error));
    return saved;
}

// A file that cannot be read leaves the table as it is; the status line gets a message either way.
bool TForm1::ImportTable(const UnicodeString& path) {
    const TTableFileRead read = LoadTableFile(path);
    if (read.Ok()) ApplyTableData(read.table);
    EditStatus(TableReadMessage(read));
    return read.Ok();
}

std::vector<int> TForm1::ShownRuleCounts() {
    if (!Counts) return std::vector<int>(shown_.rules.size(), 0);
    return EntitiesByRule(ShownEffective(), static_cast<int>(shown_.rules.size()), *Counts, ShownOptions());
}

void TForm1::ShowRuleColours() {
    const TEffectiveTable& t = ShownEffective();
    std::array<int, 256> colours{};
    // Cells are numbered group * 16 + layer, so group 2, layer 5 is entry 37. Entries that no rule
    // decides stay 0.
    for (int g = 0; g < 16; ++g)
        for (int l = 0; l < 16; ++l)
            if (t.rule[g][l] >= 0) colours[g * 16 + l] = t.lay[g][l];
    view.SetRuleColours(colours);
}

// The dialogs start with the last table file of the run, else in the program's folder.
UnicodeString TForm1::TableDialogName() const {
    return TableFileName.empty() ? ExeDir + u"表.tsv" : TableFileName;
}

void TForm1::ExportTableClick() {
    UnicodeString chosen;
    if (!view.ChooseTableFile(true, TableDialogName(), chosen)) return;
    // Remembered before the write is tried, so the next dialog starts with this name even if
    // saving fails.
    TableFileName = chosen;
    ExportTable(chosen);
}

void TForm1::ImportTableClick() {
    UnicodeString chosen;
    if (!view.ChooseTableFile(false, TableDialogName(), chosen)) return;
    TableFileName = chosen;
    ImportTable(chosen);
}

void TForm1::RuleAdd() {
    if (shown_.rules.size() >= static_cast<size_t>(kMaxRules)) {
        EditStatus(Form1Text::RulesFull);
        return;
    }
    std::vector<TNameRule> rules = shown_.rules;
    // Blank patterns and colour 1 remain when the selection's anchor lies outside the grid; the
    // colour also stays 1 when neither candidate below is allowed.
    TNameRule rule{UnicodeString(), UnicodeString(), 1};
    const int layer = CurrentLayer();
    if (layer >= 0 && JG) {
        // Group names are indexed by group and layer names by the flat number: layer 37 takes
        // group name 2 and layer name 37.
        rule.group = PatternForName(JG->LGrpName[layer / 16]);
        rule.layer = PatternForName(JG->LayName[layer]);
        // The colour the table gives there, else the one most of its entities have now.
        const int now = ShownEffective().lay[layer / 16][layer % 16];
        const int most = Counts ? MostCommonColours(LearnCountsOf(*Counts, ShownOptions()))[layer] : 0;
        if (RuleColourAllowed(now)) rule.colour = now;
        else if (RuleColourAllowed(most)) rule.colour = most;
    }
    rules.push_back(rule);
    SetRules(std::move(rules));
}

void TForm1::RuleDelete(int i) {
    if (i < 0 || i >= static_cast<int>(shown_.rules.size())) return;
    std::vector<TNameRule> rules = shown_.rules;
    rules.erase(rules.begin() + i);
    SetRules(std::move(rules));
}

// Exchanges two rules and does not shift those between: a delta of 3 swaps rule i with rule i + 3.
// A target outside the list is ignored.
void TForm1::RuleMove(int i, int delta) {
    const int n = static_cast<int>(shown_.rules.size()), j = i + delta;
    if (i < 0 || i >= n || j < 0 || j >= n || delta == 0) return;
    std::vector<TNameRule> rules = shown_.rules;
    std::swap(rules[i], rules[j]);
    SetRules(std::move(rules));
}

void TForm1::RuleEdited(int i, int column, const UnicodeString& text) {
    if (i < 0 || i >= static_cast<int>(shown_.rules.size())) return;
    std::vector<TNameRule> rules = shown_.rules;
    TNameRule& r = rules[i];
    // Line breaks become blanks before the pattern is cut, because the settings file holds each
    // rule on one line.
    if (column == 0) r.group = CutPattern(OneLineComment(text));
    else if (column == 1) r.layer = CutPattern(OneLineComment(text));
    else if (column == 2) {
        const TGridCell typed = CellOfText(text);
        // A refused colour leaves the whole rule unchanged and puts only a note in the status
        // line.
        if (RuleChangesCell(text) || !RuleColourAllowed(typed.value)) {
            EditStatus(Form1Text::RuleColourRefused);
            return;
        }
        r.colour = typed.value;
    } else {
        return;
    }
    SetRules(std::move(rules));
}
