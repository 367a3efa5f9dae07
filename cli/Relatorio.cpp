/*
 * Turns export findings into one JSON object per line and writes them to a report file that is
 * opened up front and closed by the one call that writes it. The file also checks the --decimal
 * and --milhar options. ConcluiAchados ends a generation: it counts the findings and prints the
 * summary only when the count holds more than cut texts. It then hands the whole list to Grava and
 * drops the file, so the report is written once.
 */
#include "cli/Relatorio.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/PaginaDeCodigo.hpp"
#include "cli/Comandos.hpp"
#include "comum/ErroSistema.hpp"

#include <cerrno>
#include <iostream>
#include <nlohmann/json.hpp>

namespace cli {

std::string LinhaJson(const cargabal::Achado& a) {
    // ordered_json keeps insertion order, so every line lists its keys in the same order, starting
    // with codigo and ending with tipo.
    nlohmann::ordered_json j;
    j["codigo"] = a.Codigo;
    j["arquivo"] = a.Arquivo;
    j["linha"] = a.Linha;
    j["campo"] = a.Campo;
    j["valor"] = cargabal::Utf8(a.Valor);
    j["gravado"] = cargabal::Utf8(a.Gravado);
    j["tipo"] = std::string(cargabal::NomeAchado(a.Tipo));
    // A compact dump keeps the object on one line, and the replace handler puts U+FFFD in place of
    // invalid UTF-8 instead of throwing.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ArquivoRelatorio> ArquivoRelatorio::Abre(const std::string& caminho,
                                                       std::string& erro) {
    errno = 0;
    std::FILE* arquivo = std::fopen(caminho.c_str(), "w");
    if (arquivo == nullptr) {
        erro = "Não foi possível criar o relatório \"" + caminho +
               "\": " + comum::DescricaoErroSistema(errno);
        return std::nullopt;
    }
    return ArquivoRelatorio(caminho, arquivo);
}

bool ArquivoRelatorio::Grava(const std::vector<cargabal::Achado>& achados, std::string& erro) {
    std::FILE* f = FArquivo.get();
    for (const cargabal::Achado& a : achados) {
        const std::string linha = LinhaJson(a) + "\n";
        // A short write stops the loop; the stream's error indicator is then set, so the check
        // below reports the failure.
        if (std::fwrite(linha.data(), 1, linha.size(), f) != linha.size()) {
            break;
        }
    }
    errno = 0;
    const bool escrito = std::fflush(f) == 0 && std::ferror(f) == 0;
    // errno is captured before fclose, which can overwrite it; fclose's errno is used only when
    // the flush left none.
    const int erroEscrita = errno;
    // release hands the FILE to fclose so the deleter never closes it again. The file is closed
    // whether or not writing worked, so Grava serves once per object.
    const bool fechado = std::fclose(FArquivo.release()) == 0;
    if (escrito && fechado) {
        return true;
    }
    erro = "Não foi possível gravar o relatório \"" + FCaminho +
           "\": " + comum::DescricaoErroSistema(erroEscrita != 0 ? erroEscrita : errno);
    return false;
}

bool SeparadorValido(char16_t c) {
    // A comma passes when the code page holds it, while '5', a space or a no-break space (0xA0)
    // fails.
    return cargabal::NaPagina(c) && c != u' ' && c != 0xA0 && !(c >= u'0' && c <= u'9');
}

std::string ProblemaSeparadores(std::optional<char16_t> decimal, std::optional<char16_t> milhar) {
    // --decimal is checked first, so when both options are bad the message names --decimal; an
    // option that was not given is skipped.
    for (const auto& [nome, c] : {std::pair{"--decimal", decimal}, std::pair{"--milhar", milhar}}) {
        if (c && !SeparadorValido(*c)) {
            return std::string("A opção ") + nome +
                   " não aceita um dígito, um espaço, um caractere de controle nem um caractere "
                   "fora da página de código das balanças.";
        }
    }
    // Compared only when both are given: a comma for both is refused, while a comma alone passes.
    if (decimal && milhar && *decimal == *milhar) {
        return "--decimal e --milhar não podem ser o mesmo caractere.";
    }
    return {};
}

int ConcluiAchados(const std::vector<cargabal::Achado>& achados,
                   std::optional<ArquivoRelatorio>& relatorio) {
    const cargabal::ContagemAchados contagem = cargabal::Conta(achados);
    if (contagem.AlemDeTextosCortados()) {
        std::cerr << cargabal::ResumoAchados(contagem) << '\n';
    }
    if (relatorio) {
        std::string erro;
        const bool gravado = relatorio->Grava(achados, erro);
        // Grava has already closed the file, so the empty object is dropped either way.
        relatorio.reset();
        if (!gravado) {
            std::cerr << erro << '\n';
            return SaidaErro;
        }
    }
    return SaidaSucesso;
}

} // namespace cli
