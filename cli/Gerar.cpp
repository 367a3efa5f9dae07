// `cargabal gerar`: the generator on the records of a JSON product file.
#include "cargabal/ArquivoCarga.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/GravacaoCarga.hpp"
#include "cargabal/ZADeCargaBal.hpp"
#include "cli/Comandos.hpp"
#include "cli/EsteiraProdutos.hpp"
#include "cli/ProdutosJson.hpp"
#include "cli/Relatorio.hpp"
#include "cli/Saida.hpp"
#include "cli/Sinais.hpp"

#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace cli {

namespace {

// Printed to standard output only when "--help" is the sole argument.
constexpr const char* AjudaGerar =
    "Uso: cargabal gerar --modelo MODELO --produtos ARQUIVO.json|- --destino PASTA\n"
    "                    [--decimal C] [--milhar C] [--progresso]\n"
    "                    [--relatorio ARQUIVO] [--estrito]\n"
    "\n"
    "Gera os arquivos de carga do modelo de balança a partir de uma lista de produtos\n"
    "em JSON e mostra, um por linha, os caminhos dos arquivos gravados.\n"
    "\n"
    "  --modelo MODELO     nome do modelo (veja \"cargabal modelos\"), sem distinção\n"
    "                      de maiúsculas e minúsculas\n"
    "  --produtos ARQUIVO  lista de produtos em JSON; \"-\" lê da entrada padrão\n"
    "  --destino PASTA     pasta onde os arquivos são gravados\n"
    "  --decimal C         separador decimal dos preços Urano (padrão: o do locale)\n"
    "  --milhar C          separador de milhar dos preços Urano (padrão: o do locale)\n"
    "  --progresso         mostra o andamento na saída de erro\n"
    "  --relatorio ARQUIVO grava, um objeto JSON por linha, cada valor gravado\n"
    "                      diferente do cadastro (número ou texto cortado,\n"
    "                      caractere trocado, código repetido, preço não positivo)\n"
    "  --estrito           não grava nada quando um número seria cortado, um código\n"
    "                      se repete ou um preço não é positivo\n"
    "\n"
    "Saída: 0 sucesso; 1 erro do gerador (mensagem na saída de erro); 2 uso ou\n"
    "entrada inválidos (nenhum arquivo é gravado); 3 carga recusada por --estrito.\n"
    "Os arquivos da carga são substituídos juntos; SIGTERM, SIGINT ou SIGHUP antes\n"
    "disso mantêm a carga anterior, removem os temporários e terminam o comando com\n"
    "o sinal.\n"
    "\n"
    "Exemplo:\n"
    "  cargabal gerar --modelo modFilizola --produtos produtos.json --destino /tmp/carga\n"
    "  com produtos.json = [{\"Codigo\": 123, \"Descricao\": \"QUEIJO PRATO\",\n"
    "                        \"ValorVenda\": \"39.90\", \"Validade\": 30}]\n";

// An empty string means the option was not given; an empty Relatorio means no report file.
struct OpcoesGerar {
    std::string Modelo, Produtos, Destino, Relatorio;
    std::optional<char16_t> Decimal, Milhar;
    bool Progresso = false;
    bool Estrito = false;
};

// Prints the message with a hint to standard error and gives exit status 2.
int ErroDeUso(const std::string& mensagem) {
    std::cerr << mensagem << "\nUse \"cargabal gerar --help\" para ver as opções.\n";
    return SaidaUso;
}

// A separator is exactly one character of the basic plane.
std::optional<char16_t> UmCaractere(const std::string& texto) {
    // Accepts exactly one UTF-16 unit, excluding U+FFFD and surrogate halves. "," and "é" pass,
    // while "ab" and any character outside the basic plane, which takes two units, fail.
    const std::u16string u = cargabal::Utf16(texto);
    if (u.size() != 1 || u[0] == u'\xFFFD' || (u[0] >= 0xD800 && u[0] <= 0xDFFF)) {
        return std::nullopt;
    }
    return u[0];
}

// Empty when the options are fine; otherwise the usage error's exit status.
std::optional<int> LeOpcoes(const Argumentos& args, OpcoesGerar& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // These two flags take no value.
        if (a == "--progresso" || a == "--estrito") {
            (a == "--progresso" ? o.Progresso : o.Estrito) = true;
            continue;
        }
        // "--help" mixed with other words falls here and is reported as an unknown option.
        if (a != "--modelo" && a != "--produtos" && a != "--destino" && a != "--decimal" &&
            a != "--milhar" && a != "--relatorio") {
            return ErroDeUso("Opção desconhecida: \"" + a + "\".");
        }
        if (i + 1 >= args.size()) {
            return ErroDeUso("Falta o valor da opção " + a + ".");
        }
        // The word after an option is always taken as its value, even if it starts with "--". A
        // repeated option keeps its last value.
        const std::string& valor = args[++i];
        if (a == "--modelo") {
            o.Modelo = valor;
        } else if (a == "--produtos") {
            o.Produtos = valor;
        } else if (a == "--destino") {
            o.Destino = valor;
        } else if (a == "--relatorio") {
            o.Relatorio = valor;
        } else {
            const auto c = UmCaractere(valor);
            if (!c) {
                return ErroDeUso("A opção " + a + " espera um único caractere.");
            }
            (a == "--decimal" ? o.Decimal : o.Milhar) = c;
        }
    }
    // The options can come in any order, so the required ones are checked only after all words are
    // read.
    if (o.Modelo.empty() || o.Produtos.empty() || o.Destino.empty()) {
        return ErroDeUso("Informe --modelo, --produtos e --destino.");
    }
    // The separators are checked as a pair, since each was validated alone above.
    if (const std::string problema = ProblemaSeparadores(o.Decimal, o.Milhar); !problema.empty()) {
        return ErroDeUso(problema);
    }
    return std::nullopt;
}

// Reads the product file as a stream, each record going to `carga` as soon
// as it is complete; empty when it was read to its end, otherwise the exit
// status, with the message on stderr. Nothing is saved here.
std::optional<int> LeProdutos(const std::string& caminho, cargabal::CargaEmGeracao& carga) {
    std::ifstream arquivo;
    if (caminho != "-") {
        arquivo.open(caminho, std::ios::binary);
    }
    // "-" reads standard input. Otherwise the file is opened in binary mode, and a failed open is
    // caught below as a read failure.
    std::istream& entrada = caminho == "-" ? std::cin : arquivo;
    try {
        if (!entrada) {
            // Throwing here sends an unopenable file to the same message as a read that fails
            // midway.
            throw EFalhaLeituraProdutos("");
        }
        // The text is parsed here while the records are written into the
        // load on a second thread.
        LeEmDoisTempos(
            [&entrada](const EntregaRegistro& entrega) { LeProdutosJson(entrada, entrega); },
            [&carga](cargabal::TZADeCargaBalItem& item) { carga.Acrescenta(item); });
    } catch (const EEntradaInvalida& e) {
        std::cerr << e.what() << '\n';
        return SaidaUso;
    } catch (const EFalhaLeituraProdutos&) {
        std::cerr << "Não foi possível ler o arquivo de produtos \"" << caminho << "\".\n";
        return SaidaUso;
    } catch (const std::bad_alloc&) {
        // Rethrown before the general handler, so running out of memory is not reported as the
        // generator's failure.
        throw;
    } catch (const std::exception& e) {
        // The generator's own failure on a record.
        std::cerr << e.what() << '\n';
        // Any other exception comes from the generator's handling of a record and gives exit
        // status 1.
        return SaidaErro;
    }
    return std::nullopt;
}

} // namespace

int ComandoGerar(const Argumentos& args) {
    if (args.size() == 1 && args[0] == "--help") {
        std::cout << AjudaGerar;
        return SaidaSucesso;
    }
    OpcoesGerar o;
    if (const auto erro = LeOpcoes(args, o)) {
        return *erro;
    }
    // Looks up the model by name, which `cargabal modelos` lists; an unknown name is a usage
    // error.
    const auto modelo = ModeloPorNome(o.Modelo);
    if (!modelo) {
        return ErroDeUso("Modelo desconhecido: \"" + o.Modelo + "\" (veja \"cargabal modelos\").");
    }
    cargabal::TZADeCargaBal gerador;
    gerador.Modelo = *modelo;
    if (o.Decimal) {
        gerador.Numeros.SeparadorDecimal = *o.Decimal;
    }
    if (o.Milhar) {
        gerador.Numeros.SeparadorMilhar = *o.Milhar;
    }
    gerador.Estrito = o.Estrito;
    // The total is known only at the end: the file is a stream. Without the
    // option no message is even built.
    if (o.Progresso) {
        // While the total is unknown (0 or less) the progress line shows "?".
        gerador.OnProgresso = [](const std::u16string& m, int atual, int total) {
            std::cerr << '[' << atual << '/' << (total > 0 ? std::to_string(total) : "?") << "] "
                      << cargabal::Utf8(m) << '\n';
        };
    }
    // Until the load is saved a signal ends the command at once: the
    // products are written in memory only.
    TSinaisDeParada sinais;
    gerador.Interrupcao = sinais.Parada();
    // The load takes records as they are read. Returning before Conclui leaves the destination
    // untouched.
    cargabal::CargaEmGeracao carga(gerador, o.Destino);
    if (const auto erro = LeProdutos(o.Produtos, carga)) {
        return *erro;
    }
    // The report is opened only after the products were read, so bad input returns before it is
    // opened.
    std::optional<ArquivoRelatorio> relatorio;
    if (!o.Relatorio.empty()) {
        std::string erro;
        relatorio = ArquivoRelatorio::Abre(o.Relatorio, erro);
        if (!relatorio) {
            std::cerr << erro << '\n';
            return SaidaUso;
        }
    }
    try {
        // Only Conclui runs inside the TGeracao scope, which is the step the help text says
        // replaces the files together.
        TSinaisDeParada::TGeracao geracao(sinais);
        carga.Conclui();
    } catch (const std::bad_alloc&) {
        // Every exit path calls TerminaSeRecebido: false after a failure, true after success.
        sinais.TerminaSeRecebido(false);
        throw;
    } catch (const cargabal::ECargaRecusada& e) {
        sinais.TerminaSeRecebido(false);
        std::cerr << e.what() << '\n';
        // A refused load still hands its findings to the report before returning 3.
        ConcluiAchados(gerador.Achados(), relatorio);
        return SaidaRecusada;
    } catch (const std::exception& e) {
        sinais.TerminaSeRecebido(false);
        std::cerr << e.what() << '\n';
        return SaidaErro;
    }
    sinais.TerminaSeRecebido(true);
    const int listagem = ListaArquivos(gerador.ArquivosGerados());
    const int relato = ConcluiAchados(gerador.Achados(), relatorio);
    // A failure to list the files takes precedence over the report's status.
    return listagem != SaidaSucesso ? listagem : relato;
}

int ListaArquivos(const std::vector<std::string>& caminhos) {
    // All paths are joined first and written with one call, so a failure is reported once. An
    // empty list writes an empty text.
    std::string texto;
    for (const std::string& caminho : caminhos) {
        texto += caminho + '\n';
    }
    if (const int erro = EscreveNaSaida(texto); erro != 0) {
        AvisaFalhaNaSaida(erro, "Os arquivos de carga foram gravados.");
        return SaidaErro;
    }
    return SaidaSucesso;
}

} // namespace cli
