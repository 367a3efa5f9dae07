// `cargabal layout`: the columns of every record of a model's files, from the
// same tables that write them.
#include "cargabal/Layout.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/Modelos.hpp"
#include "cli/Comandos.hpp"
#include "cli/ProdutosJson.hpp"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

namespace cli {

namespace {

using cargabal::Campo;
using cargabal::Registro;
using nlohmann::ordered_json;

constexpr const char* AjudaLayout =
    "Uso: cargabal layout MODELO [--formato texto|json]\n"
    "\n"
    "Mostra, para cada arquivo do modelo, os registros e as colunas de cada campo:\n"
    "início (a partir de 1), largura, alinhamento, preenchimento, casas decimais\n"
    "dos valores e de onde vem o conteúdo (um membro do produto, uma constante ou\n"
    "um valor calculado). Num registro de tamanho fixo os campos cobrem as colunas\n"
    "1 a tamanho, sem falhas nem sobreposições; num registro variável as colunas\n"
    "valem para os valores que cabem na largura.\n"
    "\n"
    "  --formato texto  tabelas alinhadas (padrão)\n"
    "  --formato json   um objeto JSON\n"
    "\n"
    "Saída: 0 sucesso; 2 uso inválido.\n"
    "Exemplo: cargabal layout modToledoMGV6 --formato json\n";

// Writes the message and a pointer to the help on stderr. Every usage error ends with the same
// exit code, SaidaUso.
int ErroDeUso(const std::string& mensagem) {
    std::cerr << mensagem << "\nUse \"cargabal layout --help\" para ver as opções.\n";
    return SaidaUso;
}

// Only Direita maps to "direita"; every other alignment value is reported as "esquerda".
std::string Alinhamento(const Campo& c) {
    return c.Alinhamento == cargabal::AlinhamentoCampo::Direita ? "direita" : "esquerda";
}

// The fill is one UTF-16 unit, converted into a one-character UTF-8 string.
std::string Preenchimento(const Campo& c) {
    return cargabal::Utf8(std::u16string(1, c.Preenchimento));
}

// The "decimais" key is added only for fields in Valor format, so anyone reading this JSON must
// treat it as optional.
ordered_json CampoJson(const Campo& c) {
    ordered_json j;
    j["campo"] = std::string(c.Nome);
    j["inicio"] = c.Inicio;
    j["largura"] = c.Largura;
    j["alinhamento"] = Alinhamento(c);
    j["preenchimento"] = Preenchimento(c);
    if (c.Formato == cargabal::FormatoCampo::Valor) {
        j["decimais"] = c.Decimais;
    }
    j["origem"] = cargabal::OrigemDoCampo(c);
    return j;
}

// Files, records and fields appear in the order that ArquivosDoModelo and each record's Campos
// give them.
ordered_json LayoutJson(cargabal::TZADeCargaBalModelo m) {
    ordered_json arquivos = ordered_json::array();
    for (const cargabal::ArquivoDoModelo& a : cargabal::ArquivosDoModelo(m)) {
        ordered_json registros = ordered_json::array();
        for (const Registro* r : a.Registros) {
            ordered_json campos = ordered_json::array();
            for (const Campo& c : r->Campos) {
                campos.push_back(CampoJson(c));
            }
            registros.push_back({{"registro", std::string(r->Nome)},
                                 {"tamanho", r->Tamanho},
                                 {"variavel", r->Variavel},
                                 {"campos", std::move(campos)}});
        }
        arquivos.push_back({{"arquivo", std::string(a.Nome)}, {"registros", std::move(registros)}});
    }
    return {{"modelo", cargabal::NomeEnumerador(m)}, {"arquivos", std::move(arquivos)}};
}

// Width on screen: code points, not bytes.
std::size_t Colunas(const std::string& utf8) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per code
    // point. "início" is 7 bytes but 6 columns.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Each column is padded to its widest cell over all rows, header included. Columns are separated
// by two spaces and each line is indented by four.
void Tabela(std::ostream& out, const std::vector<std::vector<std::string>>& linhas) {
    std::vector<std::size_t> larguras;
    for (const auto& l : linhas) {
        // Rows may differ in length, so larguras grows to fit the longest row seen.
        larguras.resize(std::max(larguras.size(), l.size()));
        for (std::size_t i = 0; i < l.size(); ++i) {
            larguras[i] = std::max(larguras[i], Colunas(l[i]));
        }
    }
    for (const auto& l : linhas) {
        std::string texto = "    ";
        for (std::size_t i = 0; i < l.size(); ++i) {
            texto += l[i];
            // The last cell gets no padding, so lines never end in spaces.
            if (i + 1 < l.size()) {
                // If the widest cell in a column is 11 columns and this cell is 7, then 11 - 7 + 2
                // = 6 spaces follow it.
                texto.append(larguras[i] - Colunas(l[i]) + 2, ' ');
            }
        }
        out << texto << '\n';
    }
}

void LayoutTexto(std::ostream& out, cargabal::TZADeCargaBalModelo m) {
    // Prints the enumerator name first and then the ModeloStr text in parentheses.
    out << cargabal::NomeEnumerador(m) << " (" << cargabal::Utf8(cargabal::ModeloStr(m)) << ")\n";
    for (const cargabal::ArquivoDoModelo& a : cargabal::ArquivosDoModelo(m)) {
        out << '\n' << a.Nome << '\n';
        for (const Registro* r : a.Registros) {
            out << "  registro " << r->Nome << ": " << r->Tamanho << " caracteres"
                << (r->Variavel ? " (variável)" : "") << '\n';
            // Tabela measures the header row like any other row, so the labels set each column's
            // minimum width.
            std::vector<std::vector<std::string>> linhas = {
                {"início", "largura", "alinhamento", "preench.", "decimais", "campo", "origem"}};
            for (const Campo& c : r->Campos) {
                linhas.push_back(
                    {std::to_string(c.Inicio), std::to_string(c.Largura), Alinhamento(c),
                     "\"" + Preenchimento(c) + "\"",
                     c.Formato == cargabal::FormatoCampo::Valor ? std::to_string(c.Decimais) : "",
                     std::string(c.Nome), cargabal::OrigemDoCampo(c)});
            }
            Tabela(out, linhas);
        }
    }
}

} // namespace

// The first argument not starting with "--" is the model. A second such argument, or any other
// "--" word, is a usage error. A repeated --formato simply overwrites the earlier value. The
// format is checked only after the model resolves, so an unknown model is reported before an
// unknown format.
int ComandoLayout(const Argumentos& args) {
    std::optional<std::string> modelo;
    std::string formato = "texto";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --help succeeds only if no earlier argument has already ended the loop with a usage
        // error.
        if (a == "--help") {
            std::cout << AjudaLayout;
            return SaidaSucesso;
        }
        if (a == "--formato") {
            if (i + 1 >= args.size()) {
                return ErroDeUso("Falta o valor de --formato.");
            }
            // ++i consumes the value so that it is never taken as the model. In "--formato
            // --help", the word "--help" becomes the format.
            formato = args[++i];
        } else if (!a.starts_with("--") && !modelo) {
            modelo = a;
        } else {
            return ErroDeUso("Argumento inesperado: \"" + a + "\".");
        }
    }
    if (!modelo) {
        return ErroDeUso("Informe o modelo (veja \"cargabal modelos\").");
    }
    const auto m = ModeloPorNome(*modelo);
    if (!m) {
        return ErroDeUso("Modelo desconhecido: \"" + *modelo + "\" (veja \"cargabal modelos\").");
    }
    if (formato == "json") {
        std::cout << LayoutJson(*m).dump(2) << '\n';
    } else if (formato == "texto") {
        LayoutTexto(std::cout, *m);
    } else {
        return ErroDeUso("Formato desconhecido: \"" + formato + "\" (use texto ou json).");
    }
    return SaidaSucesso;
}

} // namespace cli
