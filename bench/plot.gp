# Time of a whole run against the number of files, log-log, warm cache on the left and cold on
# the right: a straight line of slope 1 is a cost that grows linearly with the files.
#   gnuplot -e "results='DIR'" plot.gp   (reads DIR/times.dat, writes DIR/suggest-time.png)
if (!exists("results")) results = "."
set terminal pngcairo size 1200,560 font "sans,11"
set output results . "/suggest-time.png"
data = results . "/times.dat"
set multiplot layout 1,2 title "Reading the tags and the first audio frame of N files (median of whole processes)"
set xlabel "files"
set ylabel "seconds per run"
set logscale xy
set xrange [700:140000]
set format x "%.0s%c"
set grid xtics ytics mxtics mytics lc rgb "#dddddd"
set key bottom right font ",9"
do for [panel = 0:1] {
    set title (panel == 0 ? "warm cache" : "cold cache (caches emptied before each run)")
    base = 1 + 4 * panel
    plot data using 1:(column(base + 3)) with linespoints lw 2 pt 7 lc rgb "#c0392b" title "TagLib (MPEG::File, fast properties)", \
         data using 1:(column(base + 2)) with linespoints lw 2 pt 4 lc rgb "#85c1e9" title "sonikor-cli suggest --jobs 1", \
         data using 1:(column(base + 1)) with linespoints lw 2 pt 5 lc rgb "#2471a3" title "sonikor-cli suggest (worker threads)", \
         data using 1:(column(base + 4)) with linespoints lw 2 pt 9 lc rgb "#7f8c8d" dt 2 title "floor: the readers' own reads, one file at a time"
}
unset multiplot
