// System error texts for the messages the user reads: Portuguese whatever the
// process locale, since strerror follows LC_MESSAGES and would put English
// inside a Portuguese sentence.
#pragma once

#include <string>

namespace comum {

// The text for an errno value, in lower case to follow a colon:
// "permissão negada". An unknown value gives its number and name.
std::string DescricaoErroSistema(int erro);

} // namespace comum
