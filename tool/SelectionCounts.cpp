// Counting the selection by kind, layer, colour and text type, and asking the conversion's rule
// how many of those entities a table would change.
#include "SelectionCounts.h"

#include <unordered_map>

#include "JwwGaibu.h"

namespace {

// One column for each colour below OtherColour, plus a last one that the remaining colours share.
constexpr int Colours = TColourClass::OtherColour + 1;

// Negative and too large colours fall into one shared class. The result indexes the dense table
// and must also fit the 9 bits PartKey gives it.
std::int16_t FoldColour(int col) {
    return col >= 0 && col < TColourClass::OtherColour ? static_cast<std::int16_t>(col)
                                                       : TColourClass::OtherColour;
}

std::int8_t FoldType(int cn) {
    return cn >= 0 && cn < TColourClass::OtherType ? static_cast<std::int8_t>(cn)
                                                   : TColourClass::OtherType;
}

// Has to hold before LayerOf is used: a group or layer outside 0-15 would index past the tables or
// spill into other bits of a key.
bool OnTable(const TJwwEntAttr& att) {
    return att.LGrp >= 0 && att.LGrp <= 15 && att.Lay >= 0 && att.Lay <= 15;
}

// Group 2, layer 5 gives 37; the results for entities on the table run from 0 to 255.
int LayerOf(const TJwwEntAttr& att) { return att.LGrp * 16 + att.Lay; }

// Texts and dimensions: one 64-bit key per class, counted in a map. Neighbouring entities mostly
// share their attributes, so a run of equal keys is counted before the map is asked.
class TKeyCounter {
public:
    void Add(std::uint64_t key) {
        if (key == last_ && run_ > 0) {
            ++run_;
            return;
        }
        Flush();
        last_ = key;
        run_ = 1;
    }
    const std::unordered_map<std::uint64_t, int>& Counts() {
        // The last run is still pending here and would be missing from the map. Flush sets run_
        // back to 0, so a second call adds nothing twice.
        Flush();
        return counts_;
    }

private:
    void Flush() {
        if (run_ > 0) counts_[last_] += run_;
        run_ = 0;
    }
    std::unordered_map<std::uint64_t, int> counts_;
    std::uint64_t last_ = 0;
    int run_ = 0;
};

// layer (8 bits) | colour (9) | type (4), twice for a dimension.
std::uint64_t PartKey(const TJwwEntAttr& att, int cn) {
    // Layer 37, colour 3 and type 2, when neither is folded, give 37 * 8192 + 3 * 16 + 2 = 303154.
    // A part takes 21 bits, which is why a dimension shifts its line part by 21.
    return static_cast<std::uint64_t>(LayerOf(att)) << 13 |
           static_cast<std::uint64_t>(FoldColour(att.Col)) << 4 |
           static_cast<std::uint64_t>(FoldType(cn));
}

void UnpackPart(std::uint64_t key, std::uint8_t& layer, std::int16_t& col, std::int8_t& cn) {
    // The masks cut off whatever lies above the part, so the text part of a dimension's key can be
    // read without removing the line part first.
    layer = static_cast<std::uint8_t>(key >> 13 & 0xFF);
    col = static_cast<std::int16_t>(key >> 4 & 0x1FF);
    cn = static_cast<std::int8_t>(key & 0xF);
}

}  // namespace

// Reads the entities once and boils them down to classes of equal attributes. Changed and
// ChangedByLayer then ask the rule once per class, not once per entity.
TSelectionCounts::TSelectionCounts(const TJGdata& jg) {
    for (int k = 1; k <= 10; ++k) typeColour_[k] = jg.Mojisyu[k].mc;

    // The kinds whose class is layer and colour alone: a dense table, one increment each.
    constexpr TCountKind plainKinds[] = {TCountKind::Line, TCountKind::Circle, TCountKind::Arc,
                                         TCountKind::Point, TCountKind::Mark, TCountKind::Solid};
    // The vector starts at zero, which the increments rely on. Slot, layer and colour index it in
    // that order.
    std::vector<int> plain(std::size(plainKinds) * 256 * Colours);
    const auto countPlain = [&](int slot, const auto& list, int n) {
        int* const base = plain.data() + static_cast<size_t>(slot) * 256 * Colours;
        for (int i = 0; i < n; ++i) {
            const TJwwEntAttr& att = list[i].att;
            if (OnTable(att)) ++base[LayerOf(att) * Colours + FoldColour(att.Col)];
        }
        // Adds the whole list, so entities off the table count in the total though they belong to
        // no class.
        entities_ += n;
    };
    // The slot number is the index into plainKinds; the order there and the numbers here must
    // change together.
    countPlain(0, jg.EntLine, jg.EntLineN);
    countPlain(1, jg.EntCirc, jg.EntCircN);
    countPlain(2, jg.EntArc, jg.EntArcN);
    countPlain(3, jg.EntPnt, jg.EntPntN);
    countPlain(4, jg.EntMark, jg.EntMarkN);
    // The seven solid lists share slot 5 and so merge into one kind.
    countPlain(5, jg.EntSld2, jg.EntSld2N);
    countPlain(5, jg.EntSld3, jg.EntSld3N);
    countPlain(5, jg.EntSld4, jg.EntSld4N);
    countPlain(5, jg.EntSldC, jg.EntSldCN);
    countPlain(5, jg.EntSldE, jg.EntSldEN);
    countPlain(5, jg.EntSldO, jg.EntSldON);
    countPlain(5, jg.EntSldG, jg.EntSldGN);

    TKeyCounter texts, dims;
    for (int i = 0; i < jg.EntTextN; ++i) {
        const TJwwEntText& t = jg.EntText[i];
        if (OnTable(t.att)) texts.Add(PartKey(t.att, t.cn));
    }
    for (int i = 0; i < jg.EntDimN; ++i) {
        const TJwwEntDim& d = jg.EntDim[i];
        // A dimension needs both parts on the table to get a class. The line part has no text type
        // and passes 0; its key fills bits 21-41, the text's bits 0-20.
        if (OnTable(d.lin.att) && OnTable(d.txt.att))
            dims.Add(PartKey(d.lin.att, 0) << 21 | PartKey(d.txt.att, d.txt.cn));
    }
    entities_ += jg.EntTextN + jg.EntDimN;

    for (size_t slot = 0; slot < std::size(plainKinds); ++slot)
        for (int layer = 0; layer < 256; ++layer)
            for (int col = 0; col < Colours; ++col) {
                // The same index countPlain wrote to: slot 1, layer 2, colour 3 is (256 + 2) *
                // Colours + 3. Combinations that do not occur make no class.
                const int n = plain[(slot * 256 + layer) * Colours + col];
                if (n == 0) continue;
                TColourClass c;
                c.kind = plainKinds[slot];
                c.layer = static_cast<std::uint8_t>(layer);
                c.col = static_cast<std::int16_t>(col);
                c.count = n;
                classes_.push_back(c);
            }
    // The map's order is not fixed, so neither is the order of these classes; the sums made from
    // them do not depend on it.
    for (const auto& [key, n] : texts.Counts()) {
        TColourClass c;
        c.kind = TCountKind::Text;
        UnpackPart(key, c.layer, c.col, c.cn);
        c.count = n;
        classes_.push_back(c);
    }
    for (const auto& [key, n] : dims.Counts()) {
        TColourClass c;
        c.kind = TCountKind::Dim;
        // Taken out only because UnpackPart fills three values; it is the 0 packed above and is
        // dropped.
        std::int8_t lineType;
        UnpackPart(key >> 21, c.layer, c.col, lineType);
        UnpackPart(key, c.layer2, c.col2, c.cn2);
        c.count = n;
        classes_.push_back(c);
    }
    // A dimension counts on its line part's layer, even when its text lies on another.
    for (const TColourClass& c : classes_)
        onLayer_[c.layer][static_cast<int>(c.kind)] += c.count;
}

int TSelectionCounts::TotalOnLayer(int layer) const {
    int n = 0;
    // The layer must be 0-255; it is not checked.
    for (int k : onLayer_[layer]) n += k;
    return n;
}

bool TSelectionCounts::Changes(const TColourClass& c, const TTableValues& lay,
                               const TRecolourOptions& o) const {
    const auto value = [&lay](int layer) { return lay[layer / 16][layer % 16]; };
    // A table value of 0 keeps the colour, and a value equal to the present colour alters nothing
    // either; both count as unchanged.
    const auto plainChanges = [&] { return NewColour(value(c.layer), c.col) != c.col; };
    const auto textChanges = [&](int layer, int col, int cn) {
        const TTextLook look = NewTextLook(value(layer), col, cn,
                                           [this](int type) { return typeColour_[type]; });
        // A text can change without a new colour: colour 3, type 2, table value 3, but type 2's
        // colour is 4. NewTextLook returns colour 3 with type 0, so the text counts.
        return look.col != col || look.cn != cn;
    };
    switch (c.kind) {
    case TCountKind::Line:
    case TCountKind::Circle:
    case TCountKind::Arc: return plainChanges();
    case TCountKind::Point:
    case TCountKind::Mark: return Converts(TRecolourKind::Point, c.col, o) && plainChanges();
    case TCountKind::Text:
        return Converts(TRecolourKind::Text, c.col, o) && textChanges(c.layer, c.col, c.cn);
    case TCountKind::Dim:
        // The option is asked once, with the line's colour. After that one changed part is enough,
        // and a dimension whose line and text both change still counts once.
        return Converts(TRecolourKind::DimLine, c.col, o) &&
               (plainChanges() || textChanges(c.layer2, c.col2, c.cn2));
    case TCountKind::Solid: return Converts(TRecolourKind::Solid, c.col, o) && plainChanges();
    }
    return false;
}

int TSelectionCounts::Changed(const TTableValues& lay, const TRecolourOptions& o) const {
    int n = 0;
    // A class counts whole or not at all, because its entities share the kind, layer, colour and
    // type the rule is asked with.
    for (const TColourClass& c : classes_)
        if (Changes(c, lay, o)) n += c.count;
    return n;
}

std::array<int, 256> TSelectionCounts::ChangedByLayer(const TTableValues& lay,
                                                      const TRecolourOptions& o) const {
    std::array<int, 256> n{};
    // Dimensions go to the line part's layer, as in onLayer_, even if only the text changes. The
    // 256 numbers add up to what Changed returns for the same table and options.
    for (const TColourClass& c : classes_)
        if (Changes(c, lay, o)) n[c.layer] += c.count;
    return n;
}
