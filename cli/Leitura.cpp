// `cargabal ler`, `verificar` and `comparar`: loads read back from a folder,
// checked line by line, and compared product by product.
#include "cargabal/Formatacao.hpp"
#include "cargabal/LeituraCarga.hpp"
#include "cli/Comandos.hpp"
#include "cli/Comparacao.hpp"
#include "cli/JsonDaCarga.hpp"
#include "cli/Opcoes.hpp"
#include "cli/PastaCarga.hpp"
#include "cli/ProdutosJson.hpp"

#include <iostream>

namespace cli {

namespace {

using cargabal::Diagnostico;
using cargabal::TZADeCargaBalModelo;

constexpr const char* AjudaLer =
    "Uso: cargabal ler --modelo MODELO --origem PASTA [--decimal C] [--milhar C]\n"
    "\n"
    "Lê os arquivos de carga do modelo na PASTA e mostra a lista de produtos em\n"
    "JSON, na forma que \"cargabal gerar\" recebe: gerar essa lista escreve os\n"
    "mesmos bytes. Os registros auxiliares (nutrição, informação, tara, ...)\n"
    "aparecem dentro dos produtos que os usam.\n"
    "\n"
    "  --modelo MODELO  nome do modelo (veja \"cargabal modelos\")\n"
    "  --origem PASTA   pasta com os arquivos de carga\n"
    "  --decimal C      separador decimal dos preços Urano (padrão: o do locale)\n"
    "  --milhar C       separador de milhar dos preços Urano (padrão: o do locale)\n"
    "\n"
    "Saída: 0 sucesso; 1 a carga tem um problema (o primeiro aparece na saída de\n"
    "erro como ARQUIVO:LINHA:COLUNA: mensagem); 2 uso inválido.\n"
    "\n"
    "Exemplo (o que a balança recebe do produto 123?):\n"
    "  cargabal ler --modelo modToledoMGV6 --origem /mnt/balanca |\n"
    "    jq '.[] | select(.Codigo == 123)'\n";

constexpr const char* AjudaVerificar =
    "Uso: cargabal verificar --modelo MODELO --origem PASTA [--decimal C] [--milhar C]\n"
    "\n"
    "Confere cada arquivo de carga do modelo na PASTA contra os layouts: tamanho de\n"
    "cada linha, CR LF no fim de cada linha, dígitos nos campos numéricos, códigos\n"
    "fixos, molduras e somas Urano, vínculos URF32 e itens que citam um registro\n"
    "auxiliar ausente. Mostra um problema por linha, no formato\n"
    "ARQUIVO:LINHA:COLUNA: mensagem.\n"
    "\n"
    "Saída: 0 carga sem problemas (nada é mostrado); 1 problemas; 2 uso inválido.\n"
    "\n"
    "Exemplo:\n"
    "  cargabal verificar --modelo modUrano --origem /mnt/balanca\n";

constexpr const char* AjudaComparar =
    "Uso: cargabal comparar --modelo MODELO PASTA_ANTIGA PASTA_NOVA\n"
    "                       [--formato texto|json] [--decimal C] [--milhar C]\n"
    "\n"
    "Lê as duas cargas e mostra, produto a produto (pelo código), os novos, os\n"
    "removidos e os alterados, cada membro alterado como antes → depois (o preço\n"
    "primeiro), e uma linha de resumo. Com --formato json, um objeto JSON por\n"
    "produto e um último com o resumo.\n"
    "\n"
    "Saída: 0 as cargas têm os mesmos produtos; 1 diferem; 2 uso inválido ou uma\n"
    "carga ilegível (o problema aparece na saída de erro).\n"
    "\n"
    "Exemplo:\n"
    "  cargabal comparar --modelo modFilizola ontem/ hoje/\n";

int ErroDeUso(const std::string& comando, const std::string& mensagem) {
    std::cerr << mensagem << "\nUse \"cargabal " << comando << " --help\" para ver as opções.\n";
    return SaidaUso;
}

// Shared by ler and verificar: --modelo and --origem must be given, and no positional argument is
// accepted.
const RegrasOpcoes RegrasLer = {
    {"--modelo", "--origem", "--decimal", "--milhar"}, {}, {"--modelo", "--origem"}, 0};
// comparar takes exactly two positional folders, old first and new second, and has no --origem.
const RegrasOpcoes RegrasComparar = {
    {"--modelo", "--formato", "--decimal", "--milhar"}, {}, {"--modelo"}, 2};

// What the three commands share: the model and the separators.
struct Entrada {
    // Value-initialized here, then replaced by LeEntrada once the name resolves to a model.
    TZADeCargaBalModelo Modelo{};
    // The separators start from the locale, and each --decimal or --milhar option replaces one of
    // them.
    cargabal::ConfiguracaoNumerica Numeros = cargabal::ConfiguracaoNumerica::DoLocale();
    OpcoesLidas Opcoes;
};

// Empty when fine; otherwise the exit status of the usage error.
std::optional<int> LeEntrada(const std::string& comando, const Argumentos& args,
                             const RegrasOpcoes& regras, Entrada& e) {
    // Checks run in this order: options, model name, each separator, and finally that the two
    // separators differ. The first failure prints its message and returns SaidaUso.
    std::string erro;
    auto opcoes = LeOpcoesComando(args, regras, erro);
    if (!opcoes) {
        return ErroDeUso(comando, erro);
    }
    e.Opcoes = std::move(*opcoes);
    // at() finds the key because both rule sets require --modelo, and LeOpcoesComando fails when a
    // required option is missing.
    const std::string& nome = e.Opcoes.Valores.at("--modelo");
    const auto modelo = ModeloPorNome(nome);
    if (!modelo) {
        return ErroDeUso(comando,
                         "Modelo desconhecido: \"" + nome + "\" (veja \"cargabal modelos\").");
    }
    e.Modelo = *modelo;
    // opcao[2] picks the target separator: the 'd' of "--decimal" versus the 'm' of "--milhar".
    for (const char* opcao : {"--decimal", "--milhar"}) {
        if (const auto v = e.Opcoes.Valores.find(opcao); v != e.Opcoes.Valores.end()) {
            const auto c = SeparadorDeOpcao(v->second);
            if (!c) {
                return ErroDeUso(comando, std::string("A opção ") + opcao +
                                              " espera um único caractere que não seja "
                                              "dígito, espaço nem caractere de controle.");
            }
            (opcao[2] == 'd' ? e.Numeros.SeparadorDecimal : e.Numeros.SeparadorMilhar) = *c;
        }
    }
    // This runs after both options are applied, so a clash with the locale's other separator is
    // also rejected. For example, --decimal . fails under a locale whose thousands separator is
    // '.'.
    if (e.Numeros.SeparadorDecimal == e.Numeros.SeparadorMilhar) {
        return ErroDeUso(comando, "Os separadores decimal e de milhar devem ser diferentes.");
    }
    return std::nullopt;
}

// Help is shown only when it is the sole argument. Otherwise "--help" goes to option parsing,
// where its leading '-' makes it an unknown option.
bool Ajuda(const Argumentos& args, const char* texto) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << texto;
        return true;
    }
    return false;
}

// Copies the list, path and bytes of each file found into the form the cargabal reader takes; an
// empty folder gives an empty vector.
std::vector<cargabal::ArquivoCarga> Arquivos(const PastaCarga& pasta) {
    std::vector<cargabal::ArquivoCarga> r;
    for (const ArquivoDaPasta& a : pasta.Arquivos) {
        r.push_back({a.Lista, a.Caminho, a.Bytes});
    }
    return r;
}

// The products of the load in `pasta` as JSON, or its first problem.
std::optional<nlohmann::ordered_json> LeProdutos(const Entrada& e, const std::string& pasta,
                                                 Diagnostico& problema) {
    // Problems with the folder stop the work before any parsing. At each stage only the first
    // problem is kept.
    const PastaCarga carga = LePastaCarga(e.Modelo, pasta);
    if (!carga.Problemas.empty()) {
        problema = carga.Problemas.front();
        return std::nullopt;
    }
    const auto arquivos = Arquivos(carga);
    const cargabal::CargaLida lida = cargabal::LeCarga(e.Modelo, arquivos, e.Numeros);
    if (!lida.Problemas.empty()) {
        problema = lida.Problemas.front();
        return std::nullopt;
    }
    return ProdutosParaJson(lida.Produtos, lida.Membros);
}

} // namespace

// Prints folder problems and then the load's own problems, one per line on stdout. The load is
// checked only when at least one file was found.
int ComandoVerificar(const Argumentos& args) {
    if (Ajuda(args, AjudaVerificar)) {
        return SaidaSucesso;
    }
    Entrada e;
    if (const auto erro = LeEntrada("verificar", args, RegrasLer, e)) {
        return *erro;
    }
    const PastaCarga carga = LePastaCarga(e.Modelo, e.Opcoes.Valores.at("--origem"));
    std::vector<Diagnostico> problemas = carga.Problemas;
    const auto arquivos = Arquivos(carga);
    if (!arquivos.empty()) {
        const auto daCarga = cargabal::VerificaCarga(e.Modelo, arquivos, e.Numeros);
        problemas.insert(problemas.end(), daCarga.begin(), daCarga.end());
    }
    for (const Diagnostico& d : problemas) {
        std::cout << d.Texto() << '\n';
    }
    // Any problem gives SaidaErro. No problems gives SaidaSucesso with no output at all.
    return problemas.empty() ? SaidaSucesso : SaidaErro;
}

int ComandoLer(const Argumentos& args) {
    if (Ajuda(args, AjudaLer)) {
        return SaidaSucesso;
    }
    Entrada e;
    if (const auto erro = LeEntrada("ler", args, RegrasLer, e)) {
        return *erro;
    }
    Diagnostico problema;
    const auto produtos = LeProdutos(e, e.Opcoes.Valores.at("--origem"), problema);
    if (!produtos) {
        std::cerr << problema.Texto() << '\n';
        return SaidaErro;
    }
    // Indent is 2. error_handler_t::replace makes dump write U+FFFD for invalid UTF-8 in texts
    // instead of throwing.
    std::cout << produtos->dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << '\n';
    return SaidaSucesso;
}

int ComandoComparar(const Argumentos& args) {
    if (Ajuda(args, AjudaComparar)) {
        return SaidaSucesso;
    }
    Entrada e;
    if (const auto erro = LeEntrada("comparar", args, RegrasComparar, e)) {
        return *erro;
    }
    const auto formato = e.Opcoes.Valores.find("--formato");
    // Without --formato the output is text. A value other than "json" or "texto" is a usage error.
    const bool json = formato != e.Opcoes.Valores.end() && formato->second == "json";
    if (formato != e.Opcoes.Valores.end() && !json && formato->second != "texto") {
        return ErroDeUso("comparar", "A opção --formato aceita \"texto\" ou \"json\".");
    }
    std::vector<nlohmann::ordered_json> cargas;
    // RegrasComparar demands exactly two positionals, so cargas[0] is the old load and cargas[1]
    // the new one.
    for (const std::string& pasta : e.Opcoes.Posicionais) {
        Diagnostico problema;
        auto produtos = LeProdutos(e, pasta, problema);
        if (!produtos) {
            std::cerr << problema.Texto() << '\n';
            // An unreadable load exits with SaidaUso, because SaidaErro here means the loads
            // differ.
            return SaidaUso;
        }
        cargas.push_back(std::move(*produtos));
    }
    const Comparacao c = ComparaProdutos(cargas[0], cargas[1]);
    std::cout << (json ? ComparacaoJson(c) : ComparacaoTexto(c));
    return c.SemDiferencas() ? SaidaSucesso : SaidaErro;
}

} // namespace cli
