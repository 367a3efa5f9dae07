// `cargabal ler`, `verificar` and `comparar`: loads read back from a folder,
// checked line by line, and compared product by product.
#include "cargabal/Formatacao.hpp"
#include "cargabal/LeituraLinhas.hpp"
#include "cli/Comandos.hpp"
#include "cli/Comparacao.hpp"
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

const RegrasOpcoes RegrasLer = {
    {"--modelo", "--origem", "--decimal", "--milhar"}, {}, {"--modelo", "--origem"}, 0};
const RegrasOpcoes RegrasComparar = {
    {"--modelo", "--formato", "--decimal", "--milhar"}, {}, {"--modelo"}, 2};

// What the three commands share: the model and the separators.
struct Entrada {
    TZADeCargaBalModelo Modelo{};
    cargabal::ConfiguracaoNumerica Numeros = cargabal::ConfiguracaoNumerica::DoLocale();
    OpcoesLidas Opcoes;
};

// Empty when fine; otherwise the exit status of the usage error.
std::optional<int> LeEntrada(const std::string& comando, const Argumentos& args,
                             const RegrasOpcoes& regras, Entrada& e) {
    std::string erro;
    auto opcoes = LeOpcoesComando(args, regras, erro);
    if (!opcoes) {
        return ErroDeUso(comando, erro);
    }
    e.Opcoes = std::move(*opcoes);
    const std::string& nome = e.Opcoes.Valores.at("--modelo");
    const auto modelo = ModeloPorNome(nome);
    if (!modelo) {
        return ErroDeUso(comando,
                         "Modelo desconhecido: \"" + nome + "\" (veja \"cargabal modelos\").");
    }
    e.Modelo = *modelo;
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
    if (e.Numeros.SeparadorDecimal == e.Numeros.SeparadorMilhar) {
        return ErroDeUso(comando, "Os separadores decimal e de milhar devem ser diferentes.");
    }
    return std::nullopt;
}

bool Ajuda(const Argumentos& args, const char* texto) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << texto;
        return true;
    }
    return false;
}

cargabal::RegrasLinhas RegrasDoModelo(TZADeCargaBalModelo m) {
    return {m == TZADeCargaBalModelo::modUrano || m == TZADeCargaBalModelo::modUranoS};
}

// Every problem of the load in `pasta`, in file and line order.
std::vector<Diagnostico> ProblemasDaCarga(const Entrada& e, const std::string& pasta) {
    PastaCarga carga = LePastaCarga(e.Modelo, pasta);
    std::vector<Diagnostico> problemas = std::move(carga.Problemas);
    for (const ArquivoDaPasta& arquivo : carga.Arquivos) {
        auto linhas =
            cargabal::DivideLinhas(arquivo.Caminho, arquivo.Bytes, RegrasDoModelo(e.Modelo));
        problemas.insert(problemas.end(), linhas.Problemas.begin(), linhas.Problemas.end());
    }
    return problemas;
}

} // namespace

int ComandoVerificar(const Argumentos& args) {
    if (Ajuda(args, AjudaVerificar)) {
        return SaidaSucesso;
    }
    Entrada e;
    if (const auto erro = LeEntrada("verificar", args, RegrasLer, e)) {
        return *erro;
    }
    const auto problemas = ProblemasDaCarga(e, e.Opcoes.Valores.at("--origem"));
    for (const Diagnostico& d : problemas) {
        std::cout << d.Texto() << '\n';
    }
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
    const auto problemas = ProblemasDaCarga(e, e.Opcoes.Valores.at("--origem"));
    if (!problemas.empty()) {
        std::cerr << problemas.front().Texto() << '\n';
        return SaidaErro;
    }
    std::cerr << "A leitura dos registros ainda não está disponível.\n";
    return SaidaErro;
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
    if (formato != e.Opcoes.Valores.end() && formato->second != "texto" &&
        formato->second != "json") {
        return ErroDeUso("comparar", "A opção --formato aceita \"texto\" ou \"json\".");
    }
    for (const std::string& pasta : e.Opcoes.Posicionais) {
        const auto problemas = ProblemasDaCarga(e, pasta);
        if (!problemas.empty()) {
            std::cerr << problemas.front().Texto() << '\n';
            return SaidaUso;
        }
    }
    std::cerr << "A leitura dos registros ainda não está disponível.\n";
    return SaidaUso;
}

} // namespace cli
