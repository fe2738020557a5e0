# Time of a whole run against the number of files, log-log: a straight line of slope 1 is a
# cost that grows linearly with the files.
#   gnuplot -e "results='DIR'" plot.gp   (reads DIR/times.dat, writes DIR/suggest-time.png)
if (!exists("results")) results = "."
set terminal pngcairo size 900,560 font "sans,11"
set output results . "/suggest-time.png"
set title "Reading the tags and the first audio frame of N files (warm cache, median)"
set xlabel "files"
set ylabel "seconds per run"
set logscale xy
set xrange [700:140000]
set format x "%.0s%c"
set grid xtics ytics mxtics mytics lc rgb "#dddddd"
set key top left
data = results . "/times.dat"
plot data using 1:3:6 with yerrorlines lw 2 pt 7 lc rgb "#c0392b" title "TagLib (MPEG::File, fast properties)", \
     data using 1:2:5 with yerrorlines lw 2 pt 5 lc rgb "#2471a3" title "sonikor-cli suggest", \
     data using 1:4:7 with yerrorlines lw 2 pt 9 lc rgb "#7f8c8d" dt 2 title "floor: the readers' own reads, nothing else"
