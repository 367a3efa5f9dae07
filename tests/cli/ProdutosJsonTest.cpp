// The product-file reader as a stream: records handed over one at a time,
// hostile input stopped at its first fault, memory that follows the records.
#include "cli/ProdutosJson.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/Membros.hpp"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sstream>
#include <streambuf>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using cargabal::TZADeCargaBalItem;

// A stream made as it is read: `inicio`, `unidade` `vezes` times, then `fim`;
// never held whole, so that its size says nothing about the reader's memory.
class FluxoGerado : public std::streambuf {
public:
    FluxoGerado(std::string inicio, std::string unidade, std::uint64_t vezes, std::string fim)
        : FInicio(std::move(inicio)), FUnidade(std::move(unidade)), FVezes(vezes),
          FFim(std::move(fim)) {}

protected:
    int_type underflow() override {
        constexpr std::size_t Bloco = 1 << 16;
        FBloco = std::exchange(FInicio, {});
        while (FBloco.size() < Bloco && FFeitas < FVezes) {
            FBloco += FUnidade;
            ++FFeitas;
        }
        if (FFeitas == FVezes && FBloco.size() < Bloco) {
            FBloco += std::exchange(FFim, {});
        }
        if (FBloco.empty()) {
            return traits_type::eof();
        }
        setg(FBloco.data(), FBloco.data(), FBloco.data() + FBloco.size());
        return traits_type::to_int_type(FBloco[0]);
    }

private:
    std::string FInicio, FUnidade;
    std::uint64_t FVezes, FFeitas = 0;
    std::string FFim, FBloco;
};

// The message of the reader's first fault on `texto`, or "" when it has none.
std::string Falha(std::istream& entrada, std::size_t* registros = nullptr) {
    std::size_t contados = 0;
    std::string mensagem;
    try {
        cli::LeProdutosJson(entrada, [&contados](TZADeCargaBalItem&) { ++contados; });
    } catch (const cli::EEntradaInvalida& e) {
        mensagem = e.what();
    }
    if (registros != nullptr) {
        *registros = contados;
    }
    return mensagem;
}

std::string Falha(const std::string& texto) {
    std::istringstream entrada(texto);
    return Falha(entrada);
}

// What the reader makes of a text: each record member by member (doubles
// by their bits), and the message of its first fault.
struct Resultado {
    std::vector<std::string> Registros;
    std::string Mensagem;
    bool operator==(const Resultado&) const = default;
};

Resultado Le(std::istream& entrada, bool referencia) {
    Resultado r;
    const auto cada = [&r](TZADeCargaBalItem& item) {
        r.Registros.push_back(cargabal::DescreveMembros(item));
    };
    try {
        if (referencia) {
            cli::LeProdutosJsonReferencia(entrada, cada);
        } else {
            cli::LeProdutosJson(entrada, cada);
        }
    } catch (const cli::EEntradaInvalida& e) {
        r.Mensagem = e.what();
    }
    return r;
}

Resultado Le(const std::string& texto, bool referencia) {
    std::istringstream entrada(texto);
    return Le(entrada, referencia);
}

constexpr std::size_t Bloco = 64 * 1024; // what the reader takes from a stream at a time

TEST(ProdutosJson, RegistrosEntreguesUmAUmAteAPrimeiraFalha) {
    const std::string texto = R"([
        {"Codigo": 1, "Descricao": "A", "Setor": {"Codigo": 5}, "Tara": {"Valor": "0.015"}},
        {"Codigo": 2, "Setor": {"Codigo": 6, "Descricao": "S"}, "Setor": {"Codigo": 7},
         "Descricao": "X", "Descricao": "B"},
        {"Codigo": 3},
        {"Codigo": 4, "Codig)";
    std::istringstream entrada(texto);
    std::vector<std::string> vistos;
    try {
        cli::LeProdutosJson(entrada, [&vistos](TZADeCargaBalItem& item) {
            vistos.push_back(std::to_string(item.Codigo) + "|" + cargabal::Utf8(item.Descricao) +
                             "|" + std::to_string(item.Setor().Codigo) + "|" +
                             cargabal::Utf8(item.Setor().Descricao) + "|" +
                             std::to_string(item.Tara().Valor.Valor));
            // The reader's record: emptying it must not touch the next one.
            item.Descricao.clear();
            item.Setor().Codigo = 99;
        });
        FAIL() << "a fonte truncada foi aceita";
    } catch (const cli::EEntradaInvalida& e) {
        EXPECT_EQ(e.what(), "O arquivo de produtos não é um JSON válido (posição " +
                                std::to_string(texto.size() + 1) + ").");
    }
    // A member or sub-record given twice keeps only its last value, the
    // earlier sub-record's other members included.
    EXPECT_EQ(vistos, (std::vector<std::string>{"1|A|5||150", "2|B|7||0", "3||0||0"}));
}

// Input that would hang, crash or flood memory: each stops at its first
// fault, with a message naming where.
TEST(ProdutosJson, EntradaHostil) {
    using namespace std::string_literals;
    const std::string fundo(600, '[');
    const struct {
        std::string texto, mensagem;
    } casos[] = {
        {R"([{"Codigo": 1})", "O arquivo de produtos não é um JSON válido (posição 15)."},
        {R"([{"Codigo": 1}, @])", "O arquivo de produtos não é um JSON válido (posição 17)."},
        {R"([{"Codigo": 1}] [])", "O arquivo de produtos não é um JSON válido (posição 17)."},
        {"[{\"Descricao\": \"a\0b\"}]"s,
         "O arquivo de produtos não é um JSON válido (posição 18)."},
        {std::string(1000, '\0'), "O arquivo de produtos não é um JSON válido (posição 1)."},
        {"[{\"Descricao\": \"\xC3\x28\"}]",
         "O arquivo de produtos não é um JSON válido (posição 18)."},
        {R"([{}, {"Setor": {"Codigo": [[{"x": -1e400}]]}}])",
         "Registro 2, membro \"Setor.Codigo\": número fora do intervalo"},
        {R"([{"Lote": {"a": [1, 2]}}])", "Registro 1, membro \"Lote\": esperado um texto"},
        {"[{}, {\"Codigo\": " + fundo,
         "O arquivo de produtos tem valores aninhados em mais de 512 níveis (posição 529, "
         "registro 2)."},
        {"[{\"Descricao\": \"" + std::string(17u << 20, 'a') + "\"}]",
         "O arquivo de produtos tem mais de 16 MiB seguidos sem um nome de membro ou valor "
         "simples (posição 16842752, registro 1)."},
        {"[" + std::string(17u << 20, ' ') + "]",
         "O arquivo de produtos tem mais de 16 MiB seguidos sem um nome de membro ou valor "
         "simples (posição 16842752, registro 1)."},
        // A position counts the bytes up to and including the first one that
        // is not JSON; the end of the text counts as one byte.
        {"", "O arquivo de produtos não é um JSON válido (posição 1)."},
        {" \t\r\n", "O arquivo de produtos não é um JSON válido (posição 5)."},
        {"\xEF\xBB\xBF[{\"Codigo\": 1}",
         "O arquivo de produtos não é um JSON válido (posição 18)."},
        {"\xEF\xBB[]", "O arquivo de produtos não é um JSON válido (posição 3)."},
        {"[tru]", "O arquivo de produtos não é um JSON válido (posição 5)."},
        {"[-]", "O arquivo de produtos não é um JSON válido (posição 3)."},
        {R"([{"Codigo": 1.}])", "O arquivo de produtos não é um JSON válido (posição 15)."},
        {R"([{"Codigo": 1e+}])", "O arquivo de produtos não é um JSON válido (posição 16)."},
        // A token where none belongs ends where it ends: "01" is 0, then 1.
        {R"([{"Codigo": 01}])", "O arquivo de produtos não é um JSON válido (posição 14)."},
        {R"([{"Codigo": 1 "x"}])", "O arquivo de produtos não é um JSON válido (posição 17)."},
        {R"([{"Descricao": "\x"}])", "O arquivo de produtos não é um JSON válido (posição 18)."},
        {R"([{"Descricao": "\u00G0"}])",
         "O arquivo de produtos não é um JSON válido (posição 21)."},
        {R"([{"Descricao": "\udc00"}])",
         "O arquivo de produtos não é um JSON válido (posição 22)."},
        {R"([{"Descricao": "\ud800\u0041"}])",
         "O arquivo de produtos não é um JSON válido (posição 28)."},
        {R"([{"Descricao": "\ud800x"}])",
         "O arquivo de produtos não é um JSON válido (posição 23)."},
        {"[{\"Descricao\": \"\xE2\x82\"}]",
         "O arquivo de produtos não é um JSON válido (posição 19)."},
        {"[{\"Descricao\": \"\xED\xA0\x80\"}]",
         "O arquivo de produtos não é um JSON válido (posição 18)."},
        // A key names a member of the level it stands in, and only there.
        {R"([{"Setor.Codigo": 1}])", "Registro 1, membro \"Setor.Codigo\": membro desconhecido"},
        {R"([{"Setor": {"Codigo": 1, "Validade": 2}}])",
         "Registro 1, membro \"Setor.Validade\": membro desconhecido"},
        {R"([{"Tara": {"Setor": {}}}])", "Registro 1, membro \"Tara.Setor\": membro desconhecido"},
        // Past 64 bits an integer is a double, and no longer an integer.
        {R"([{"Codigo": 18446744073709551616}])",
         "Registro 1, membro \"Codigo\": esperado um número inteiro"},
        {R"([{"Codigo": 9223372036854775808}])",
         "Registro 1, membro \"Codigo\": valor fora do intervalo de -2147483648 a 2147483647"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Falha(c.texto).substr(0, c.mensagem.size()), c.mensagem) << c.texto.substr(0, 60);
    }
}

// The scanner agrees with the reference parser, record for record and
// message for message, on every prefix of texts that hold each kind of
// token, and with each of their bytes placed first in a new block.
TEST(ProdutosJson, ConcordaComAReferenciaEmCadaCorte) {
    using namespace std::string_literals;
    const std::string textos[] = {
        "\xEF\xBB\xBF[{\"Codigo\": -0, \"Descricao\": \"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e7\\u20AC"
        "\\ud83d\\ude00\\u0000 ação € 𝄞\", \"ImpValidade\": 1,"
        " \"Setor\": {\"Codigo\": 12, \"Descricao\": \"S\"}, \"Lote\": \"L\",\n"
        "\"Nutricional\": {\"QtdeAutomaticaPorcao429\": true, \"FibraAlimentar429\": 1E2, "
        "\"Lactose429\": 1e-400, \"Sodio429\": "
        "-1.5e-3, \"Proteinas429\": 0.0, \"GordurasTrans429\": -0.0, \"Galactose429\": "
        "922337203685, \"Carboidrato\": \"1.25\"}, \"Tara\": {\"Valor\": 0.015},"
        " \"Codigo\": 2147483647},\r\n\t{\"Codigo\": -2147483648}, {}]\n"s,
        "[{\"Descricao\": \"\xC3\x28\"}]"s,
        "[{\"Lote\": \"\xF4\x90\x80\x80\"}]"s,
        "[{\"Descricao\": \"a\tb\"}]"s,
        R"([{"Descricao": "\ud800\ud800"}])"s,
        R"([{"Codigo": 1}] [])"s,
        "[{\"Codigo\": 1}]\0 lixo"s,
        R"([{"Codigo": null}])"s,
        R"([{"Nutricional": {"QtdeAutomaticaPorcao429": false}, "Lote": false}])"s,
        R"([{"Setor": {"Codigo": [[{"x": -1e400}]]}}])"s,
        R"([{"Codigo": 1, "Tara": {"Valor": [1, {"a": "b"}]}}])"s,
    };
    for (const std::string& texto : textos) {
        for (std::size_t n = 0; n <= texto.size(); ++n) {
            const std::string prefixo = texto.substr(0, n);
            ASSERT_EQ(Le(prefixo, false), Le(prefixo, true)) << "prefixo " << n << ": " << texto;
        }
        for (std::size_t corte = 0; corte < texto.size(); ++corte) {
            const std::string deslocado = std::string(Bloco - corte, ' ') + texto;
            ASSERT_EQ(Le(deslocado, false), Le(deslocado, true))
                << "corte " << corte << ": " << texto;
        }
    }
    // The first is read whole, and a zero byte ends a text as its end does.
    const Resultado rico = Le(textos[0], false);
    EXPECT_EQ(rico.Mensagem, "");
    EXPECT_EQ(rico.Registros.size(), 3u);
    EXPECT_EQ(Le(textos[6], false), (Resultado{{Le(R"([{"Codigo": 1}])", false).Registros}, ""}));
}

// A key or a value ending at a block's last byte lets go of the text before
// it: the run of blanks after it is counted from there, as the reference
// counts it (a number from the byte after it, which is read to end it).
TEST(ProdutosJson, LimiteDoTrechoContadoComoNaReferencia) {
    // "[", blanks, then `fim` ending `antes` bytes before the first block does.
    const auto noFimDoBloco = [](const std::string& fim, std::size_t antes) {
        return "[" + std::string(Bloco - antes - 1 - fim.size(), ' ') + fim;
    };
    const std::string depoisDe[] = {
        noFimDoBloco(R"({"Codigo": 1)", 1), // the byte after it is the block's last
        noFimDoBloco(R"({"Codigo": 1)", 0), // the byte after it is the next block's first
        noFimDoBloco(R"({"Lote": "x")", 0),
        noFimDoBloco(R"({"Codigo")", 0),
    };
    for (const std::string& inicio : depoisDe) {
        std::string mensagens[2];
        for (const bool referencia : {false, true}) {
            FluxoGerado gerado(inicio, " ", 17u << 20, "}]");
            std::istream entrada(&gerado);
            mensagens[referencia] = Le(entrada, referencia).Mensagem;
        }
        EXPECT_EQ(mensagens[0], mensagens[1]) << inicio.substr(inicio.size() - 12);
        EXPECT_TRUE(mensagens[0].starts_with("O arquivo de produtos tem mais de 16 MiB"))
            << mensagens[0];
    }
}

// Peak memory of `trabalho` run in a child process, in KiB above what the
// child started with; `resultado` gets what the work says of itself.
long PicoNoFilho(const std::function<std::string()>& trabalho, std::string& resultado) {
    int canal[2];
    if (::pipe(canal) != 0) {
        return -1;
    }
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[0]);
        // Memory the parent freed but still holds would hide growth into it.
        ::malloc_trim(0);
        rusage antes{}, depois{};
        ::getrusage(RUSAGE_SELF, &antes);
        const std::string dito = trabalho();
        ::getrusage(RUSAGE_SELF, &depois);
        const std::string linha = std::to_string(depois.ru_maxrss - antes.ru_maxrss) + " " + dito;
        [[maybe_unused]] const auto n = ::write(canal[1], linha.data(), linha.size());
        ::_exit(0);
    }
    ::close(canal[1]);
    std::string lido;
    char bloco[512];
    for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;) {
        lido.append(bloco, static_cast<std::size_t>(n));
    }
    ::close(canal[0]);
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    const std::size_t espaco = lido.find(' ');
    if (!WIFEXITED(estado) || espaco == std::string::npos) {
        return -1;
    }
    resultado = lido.substr(espaco + 1);
    return std::stol(lido.substr(0, espaco));
}

#if defined(__SANITIZE_ADDRESS__)
// Freed memory waits in quarantine there: peaks say nothing of the reader.
constexpr bool ComSanitizador = true;
#else
constexpr bool ComSanitizador = false;
#endif

// A million empty records are a few megabytes of text, and streams with no
// end (blanks, zero bytes, opening brackets; cut at 512 MiB so that a fault
// ends the test) stop with bounded memory.
TEST(ProdutosJson, MemoriaSegueOsRegistrosNaoOTexto) {
    constexpr std::uint64_t SemFim = 512u << 20;
    const struct {
        std::string inicio, unidade;
        std::uint64_t vezes;
        std::string fim, esperado;
        long maximoKiB;
    } casos[] = {
        {"[{}", ",{}", 999999, "]", "1000000 registros ", 16 << 10},
        {"[", " ", SemFim, "]", "0 registros O arquivo de produtos tem mais de 16 MiB", 96 << 10},
        {"", std::string(1, '\0'), SemFim, "", "0 registros O arquivo de produtos não é", 8 << 10},
        {"[{\"Codigo\": 1},", "[", SemFim, "", "1 registros O arquivo de produtos tem valores",
         8 << 10},
    };
    for (const auto& c : casos) {
        std::string resultado;
        const long pico = PicoNoFilho(
            [&c] {
                FluxoGerado gerado(c.inicio, c.unidade, c.vezes, c.fim);
                std::istream entrada(&gerado);
                std::size_t registros = 0;
                const std::string falha = Falha(entrada, &registros);
                return std::to_string(registros) + " registros " + falha;
            },
            resultado);
        EXPECT_EQ(resultado.substr(0, c.esperado.size()), c.esperado) << resultado;
        EXPECT_GE(pico, 0) << c.esperado;
        if (!ComSanitizador) {
            EXPECT_LT(pico, c.maximoKiB) << c.esperado;
        }
    }
}

} // namespace
