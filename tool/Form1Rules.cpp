// The tables' name rules as the form uses them: the effective table of the shown table and of a
// stored one, against the drawing's names.
#include "tool/Unit1.h"

#include <algorithm>

TLayerNames TForm1::Names() const {
    if (!JG) return {};
    return {JG->LGrpName, JG->LayName};
}

bool TForm1::DrawingHasNames() const {
    if (!JG) return false;
    const auto named = [](const UnicodeString& s) { return !s.empty(); };
    return std::any_of(JG->LGrpName.begin(), JG->LGrpName.end(), named) ||
           std::any_of(JG->LayName.begin(), JG->LayName.end(), named);
}

const TEffectiveTable& TForm1::ShownEffective() {
    if (!effectiveValid_) {
        TTableValues lay;
        shown_.Values(lay);
        effective_ = EffectiveTable(lay, shown_.rules, Names());
        effectiveValid_ = true;
    }
    return effective_;
}

TEffectiveTable TForm1::EffectiveOf(int table) const {
    static constexpr TTableValues keepAll{};   // no table chosen: nothing changes
    if (table < 1 || table > 20) return EffectiveTable(keepAll, {}, Names());
    return EffectiveTable(LayTbl[table].lay, LayTbl[table].Rules, Names());
}
