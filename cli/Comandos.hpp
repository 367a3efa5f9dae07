// The commands of the `cargabal` command-line tool. Each takes the words after
// the command's name and returns the exit status: 0 success, 1 an error of the
// generator or the database, 2 bad usage or bad input, 3 a load refused by
// --estrito.
#pragma once

#include <string>
#include <vector>

namespace cli {

using Argumentos = std::vector<std::string>;

int ComandoGerar(const Argumentos& args);
int ComandoModelos(const Argumentos& args);
int ComandoLayout(const Argumentos& args);
int ComandoExportar(const Argumentos& args);
int ComandoVersao(const Argumentos& args);
int ComandoAtualizar(const Argumentos& args);
int ComandoLer(const Argumentos& args);
int ComandoVerificar(const Argumentos& args);
int ComandoComparar(const Argumentos& args);

// Prints the paths of a generation, one a line; 1 when standard output
// fails.
int ListaArquivos(const std::vector<std::string>& caminhos);

inline constexpr int SaidaSucesso = 0;
inline constexpr int SaidaErro = 1;
inline constexpr int SaidaUso = 2;
// --estrito refused the load: nothing was written.
inline constexpr int SaidaRecusada = 3;

} // namespace cli
