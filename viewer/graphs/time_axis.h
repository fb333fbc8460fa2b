// The moment at each position of a graph page's horizontal axis. On the time pages X is the
// moment itself (TDateTime days). On the pages whose X is a version-2 record number or a
// measurement slice's position, X stays what paging works on and every listed position
// carries the moment of its record (graph sample or journal record) or slice. The start
// page's X is seconds from the start and has no date. The tick labels and read-outs of the
// screen and of the printed sheet take their times from here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "graphs/page_model.h"
#include "session/date_time.h"

namespace kalmet::graphs {

class TTimeAxis {
 public:
  explicit TTimeAxis(TXKind kind = TXKind::Time) : kind_(kind) {}

  TXKind Kind() const { return kind_; }

  // A position and its moment (number axes only; a moment of 0 is no time and is passed
  // over). Finish orders them; of several moments listed at one position the first stays.
  void Add(double x, TDateTime time);
  void Finish();
  std::size_t Size() const { return moments_.size(); }

  // The moment at x: x itself on a time axis; on a number axis the moment of the nearest
  // listed position (the earlier one of two as near), none outside the listed positions
  // by more than half a position; none on the seconds axis.
  std::optional<TDateTime> TimeAt(double x) const;

  // The seconds of time between the moments at a and b (0 when either has none).
  double SpanSeconds(double a, double b) const;

  // The label of a tick at x in a window spanning spanSeconds of time: time over date,
  // "hh:nn\ndd.mm.yyyy", with seconds in a window under ten minutes; the seconds axis
  // gives the number ("1,5"); empty where x has no moment.
  std::string TickText(double x, double spanSeconds) const;

  // The moment at x as a read-out shows it: "dd.mm.yyyy hh:nn:ss"; on the seconds axis
  // "1,85 сек."; empty where x has no moment.
  std::string ReadoutText(double x) const;

 private:
  struct TMoment {
    double X;
    TDateTime Time;
  };
  TXKind kind_;
  std::vector<TMoment> moments_;  // number axes: sorted by X after Finish
};

}  // namespace kalmet::graphs
