// The conversion of a whole store with one table and the five options.
#include "tool/rules/Recolour.h"

#include <type_traits>

#include "transfer/EntKinds.h"

namespace {

// Whether any entity of a kind can take part: a solid's own colour decides the rest.
bool KindTakesPart(TRecolourKind how, const TRecolourOptions& o) {
    return how == TRecolourKind::Solid ? o.solids : Converts(how, 0, o);
}

}  // namespace

TKindCounts Recolour(TJGdata& jg, const TTableValues& lay, const TRecolourOptions& options) {
    const auto value = [&lay](const TJwwEntAttr& att) { return LayerValue(lay, att.LGrp, att.Lay); };
    const auto plain = [&value](TJwwEntAttr& att) {
        const int before = att.Col;
        att.Col = NewColour(value(att), att.Col);
        return att.Col != before;
    };
    const auto text = [&](TJwwEntText& t) {
        const TTextLook look = NewTextLook(value(t.att), t.att.Col, t.cn,
                                           [&jg](int cn) { return jg.Mojisyu[cn].mc; });
        const bool changed = look.col != t.att.Col || look.cn != t.cn;
        t.att.Col = look.col;
        t.cn = look.cn;
        return changed;
    };

    TKindCounts changed;
    ForEachList(jg, [&](TEntKind kind, auto& list, int count) {
        const TRecolourKind how = KindRow(kind).recolour;
        if (!KindTakesPart(how, options)) return;
        int n = 0;
        for (int i = 0; i < count; ++i) {
            auto& e = list[i];
            using TRec = std::remove_reference_t<decltype(e)>;
            if constexpr (std::is_same_v<TRec, TJwwEntText>) {
                n += text(e);
            } else if constexpr (std::is_same_v<TRec, TJwwEntDim>) {
                // line part and text part, each by its own layer
                const bool line = plain(e.lin.att);
                const bool txt = text(e.txt);
                n += line || txt;
            } else {
                if (how == TRecolourKind::Solid && !Converts(how, e.att.Col, options)) continue;
                n += plain(e.att);
            }
        }
        changed[kind] = n;
    });
    return changed;
}
