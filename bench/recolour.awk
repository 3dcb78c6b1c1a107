# Recolours a transfer file by layer the way users do it today with a hand-written script:
# follow "lg"/"ly", and put an "lc" line with the table's colour before each line, circle, arc
# and solid (before "pl" for a curve, before "msg" for a dimension). Texts and points keep
# their colours; numbers are never parsed. The baseline of the benchmark.
#
#   mawk -v dat=t846.dat -f recolour.awk JWC_TEMP.TXT > OUT
#
# The table is table 1 of the tool's settings file (lines 11-266: layer group 0 layers 0-F,
# layer group 1 ..., 0 = keep the colour), so both programs apply the same table.
BEGIN {
    hex = "0123456789ABCDEF"
    n = 0
    while ((getline v < dat) > 0) {
        n++
        if (n >= 11 && n <= 266) tab[n - 11] = v + 0
    }
    close(dat)
    g = 0; l = 0; col = "lc1"; block = 0
}

# Recolour: the first line tells the host to replace what it handed over.
FNR == 1 { print "hd"; next }

/^lg/ { g = index(hex, substr($1, 3, 1)) - 1; if (g < 0) g = 0; print; next }
/^ly/ { l = index(hex, substr($1, 3, 1)) - 1; if (l < 0) l = 0; print; next }
/^lc/ { col = $0; sub(/\r$/, "", col); next }

function colour(    c) {
    c = tab[g * 16 + l]
    if (c > 0) print "lc" c "\r"
    else print col "\r"
}

/^pl/  { colour(); block = 1; print; next }
/^msg/ { colour(); block = 1; print; next }
/^#/   { block = 0; print; next }
/^cs/  { block = 0; print; next }

# Entities: a bare line (four numbers), a circle or arc, a solid.
$1 ~ /^(ci|sl|sc|se|so|sg)$/ || (NF == 4 && $1 ~ /^[-0-9.]/) {
    if (!block) colour()
    print
    next
}

{ print }
