#pragma once

#include <string>

namespace devserver {

// A page that takes files: an upload field (#upload) that lists the chosen names in
// #upload-names, a drop zone (#drop-zone) that lists what was dropped on it in #dropped-names,
// and plain text beside them (#plain-area) that takes no drop.
std::string fileDropPage();

} // namespace devserver
