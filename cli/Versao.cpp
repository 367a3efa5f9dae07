// `cargabal versao ARQUIVO...`: what the updater reads from each file's
// version resource, one JSON object a line, so support staff see what it sees.
#include "atualizacao/ArquivosInfo.hpp"
#include "cli/Comandos.hpp"
#include "comum/ErroSistema.hpp"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace cli {

namespace {

void Uso(std::ostream& out) {
    out << "Uso: cargabal versao ARQUIVO...\n\n"
           "Mostra, para cada arquivo, o que o atualizador lê do recurso de versão,\n"
           "como um objeto JSON por linha (textos vazios e Versao 0 quando o arquivo\n"
           "não tem informação de versão).\n\n"
           "Exemplo: cargabal versao /opt/orbitra/Atualizador.exe\n";
}

nlohmann::ordered_json Descreve(const std::string& caminho) {
    atualizacao::TArquivoInfo a(caminho);
    nlohmann::ordered_json j;
    j["arquivo"] = caminho;
    for (const char* chave :
         {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
          "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"}) {
        j[chave] = a.GetValue(chave);
    }
    j["ProductNameReportado"] = a.ProductName();
    j["Versao"] = a.Versao();
    return j;
}

// Empty when the path names a regular file that can be read. A folder, a
// device or a pipe is named as such: reading a pipe would wait for ever.
std::string ProblemaDoArquivo(const std::string& caminho) {
    std::error_code ec;
    const auto tipo = std::filesystem::status(caminho, ec).type();
    switch (tipo) {
    case std::filesystem::file_type::regular:
        break;
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none:
        return ec && ec != std::errc::no_such_file_or_directory
                   ? "Arquivo inacessível (" + comum::DescricaoErroSistema(ec.value()) + ")"
                   : "Arquivo não encontrado";
    case std::filesystem::file_type::directory:
        return "Não é um arquivo comum (é uma pasta)";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        return "Não é um arquivo comum (é um dispositivo)";
    case std::filesystem::file_type::fifo:
        return "Não é um arquivo comum (é um pipe nomeado)";
    default:
        return "Não é um arquivo comum";
    }
    if (::access(caminho.c_str(), R_OK) != 0) {
        return "Não foi possível ler o arquivo (" + comum::DescricaoErroSistema(errno) + ")";
    }
    return {};
}

} // namespace

int ComandoVersao(const Argumentos& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Uso(std::cout);
        return SaidaSucesso;
    }
    if (args.empty()) {
        std::cerr << "Informe ao menos um arquivo.\n\n";
        Uso(std::cerr);
        return SaidaUso;
    }
    int saida = SaidaSucesso;
    for (const std::string& caminho : args) {
        if (const std::string problema = ProblemaDoArquivo(caminho); !problema.empty()) {
            std::cerr << problema << ": \"" << caminho << "\"\n";
            saida = SaidaUso;
            continue;
        }
        // File names need not be valid UTF-8; such bytes print as U+FFFD.
        std::cout << Descreve(caminho).dump(-1, ' ', false,
                                            nlohmann::ordered_json::error_handler_t::replace)
                  << '\n';
    }
    return saida;
}

} // namespace cli
