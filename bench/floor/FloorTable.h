#pragma once

// Shared by the floor benchmarks: alternating runs of Quorvant's hot path and
// of its floor, and the table row that bench/floor/run.sh prints.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace FloorTable {

struct Series {
    std::vector<double> values;

    double median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double max() const { return *std::max_element(values.begin(), values.end()); }
};

// Runs quorvant and floor one after the other, runs times each, starting with
// whichever is first by turns, so that a change in the machine's load hits
// both alike. Each function returns its own measurement (a time, a size).
inline void alternate(int runs, const std::function<double()> &quorvant, const std::function<double()> &floor,
                      Series &quorvantSeries, Series &floorSeries)
{
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            quorvantSeries.values.push_back(quorvant());
            floorSeries.values.push_back(floor());
        } else {
            floorSeries.values.push_back(floor());
            quorvantSeries.values.push_back(quorvant());
        }
    }
}

// The ratio of each pair of runs made one after the other (the i-th value of
// each series), so that a change of the machine's load between pairs, which
// moves both runs of a pair alike, does not move the ratio.
inline Series pairRatios(const Series &quorvant, const Series &floor)
{
    Series ratios;
    for (std::size_t i = 0; i < quorvant.values.size() && i < floor.values.size(); ++i)
        ratios.values.push_back(floor.values[i] > 0 ? quorvant.values[i] / floor.values[i] : 0.0);
    return ratios;
}

// One line for run.sh, fields separated by tabs: "row", the hot path and its
// floor (separated by " | "), the unit, the runs, Quorvant's median, min and
// max, the floor's median, min and max, and the median, min and max of the
// ratios of the pairs.
inline void printRow(const char *hotPath, const char *unit, const Series &quorvant, const Series &floor)
{
    const Series ratios = pairRatios(quorvant, floor);
    std::printf("row\t%s\t%s\t%zu\t%.4g\t%.4g\t%.4g\t%.4g\t%.4g\t%.4g\t%.3f\t%.3f\t%.3f\n", hotPath, unit,
                quorvant.values.size(), quorvant.median(), quorvant.min(), quorvant.max(), floor.median(), floor.min(),
                floor.max(), ratios.median(), ratios.min(), ratios.max());
    std::fflush(stdout);
}

} // namespace FloorTable
