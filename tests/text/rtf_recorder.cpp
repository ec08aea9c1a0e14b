#include "rtf_recorder.h"

#include <gtest/gtest.h>

#include "text/rtf_reader.h"

namespace mzws::test {

using namespace text::rtf;

void RtfRecorder::text(std::string_view utf8, const CharFormat& format) {
  trace += "T[" + std::string(utf8) + "]";
  allText += utf8;
  runs.push_back({std::string(utf8), format});
}

void RtfRecorder::paragraphEnd(const ParaFormat& format, bool pageBreak) {
  trace += pageBreak ? "G" : "P";
  paragraphs.push_back(format);
}

void RtfRecorder::picture(const Picture& picture, const CharFormat&) {
  trace += "I";
  pictures.push_back(picture);
}

void RtfRecorder::cellEnd(const ParaFormat&) { trace += "C"; }

void RtfRecorder::rowEnd(const RowFormat& row) {
  trace += "R";
  rows.push_back(row);
}

void RtfRecorder::fieldBegin(std::string_view instruction) {
  trace += "F[" + std::string(instruction) + "]";
}

void RtfRecorder::fieldEnd() { trace += "f"; }

void RtfRecorder::documentEnd(const ParaFormat&) {
  trace += "E";
  ++documentEnds;
}

CharFormat RtfRecorder::formatOf(const std::string& t) const {
  for (const Run& run : runs)
    if (run.text == t) return run.format;
  ADD_FAILURE() << "no run \"" << t << "\" in " << trace;
  return {};
}

RtfRecorder recordRtf(std::string_view rtf) {
  RtfRecorder recorder;
  read(rtf, recorder);
  return recorder;
}

}  // namespace mzws::test
