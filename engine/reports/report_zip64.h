// The zip64 parts of the detailed report (arcinfo -v): the archive's zip64
// end-of-central-directory locator and record, and a member's zip64
// extended-information extra block, one labelled line per field in the
// layout of the report's other fields. An archive without zip64 records
// prints nothing more than it always did.
#pragma once

#include <cstdint>
#include <span>

#include "engine/extra_field.h"
#include "engine/zip64_records.h"

// The locator and the zip64 end record, after the end-record section.
void report_zip64_records(const Zip64Records& z);

// The zip64 block of a central header's extra field: the fields that the
// header marks (wanted) are decoded; true when the extra field has a zip64
// block (printed), false when it has none and nothing was printed.
bool report_zip64_extra(std::span<const std::uint8_t> extra, Zip64Wanted wanted);
