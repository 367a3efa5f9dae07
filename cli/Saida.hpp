// Standard output of the commands: what scripts read, so a write that fails
// (a full disk, a closed pipe) must end in an error, never pass for success.
#pragma once

#include <string_view>

namespace cli {

// Writes `texto` to standard output after whatever std::cout holds. 0, or
// the error's number.
int EscreveNaSaida(std::string_view texto);

// The message for a failed write to standard output; `depois` says what was
// already done.
void AvisaFalhaNaSaida(int erro, std::string_view depois = {});

} // namespace cli
