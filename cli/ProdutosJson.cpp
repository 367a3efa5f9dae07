#include "cli/ProdutosJson.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/Membros.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace cli {

using cargabal::Currency;
using nlohmann::json;

namespace {

// ---- The text, one block at a time -----------------------------------------

// More text than the limit since the parser last let go of what it held.
struct TrechoLongo {
    std::uint64_t Posicao;
};

// The product text in blocks read from a stream, or a text already in memory.
// The readers walk the block in hand through P and Fim themselves, for speed.
class Fonte {
public:
    explicit Fonte(std::istream& entrada) : FEntrada(&entrada), FBloco(TamanhoBloco) {}
    explicit Fonte(std::string_view texto)
        : P(texto.data()), Fim(texto.data() + texto.size()), FInicio(texto.data()) {}

    static constexpr int FimDoTexto = -1;

    // The unread bytes of the block in hand.
    const char* P = nullptr;
    const char* Fim = nullptr;

    // The byte at P, reading the next block when this one is spent.
    int Espia() {
        return P != Fim      ? static_cast<unsigned char>(*P)
               : Recarrega() ? static_cast<unsigned char>(*P)
                             : FimDoTexto;
    }
    void Pula() { ++P; }
    // When P == Fim: the next block; false at the end of the text.
    bool Recarrega();
    // Bytes taken so far.
    std::uint64_t Posicao() const { return FBase + static_cast<std::uint64_t>(P - FInicio); }
    // The parser finished a key or a plain value whose text ends here: it
    // holds no text before this point.
    void Marca(std::uint64_t posicao) { FMarca = posicao; }

private:
    static constexpr std::size_t TamanhoBloco = 64 * 1024;

    std::istream* FEntrada = nullptr;
    std::vector<char> FBloco;
    const char* FInicio = nullptr;
    std::uint64_t FBase = 0;
    std::uint64_t FMarca = 0;
};

bool Fonte::Recarrega() {
    if (FEntrada == nullptr) {
        return false;
    }
    FBase += static_cast<std::uint64_t>(Fim - FInicio);
    FInicio = P = Fim = FBloco.data();
    // A parser keeps every byte since its last key or value (blanks and
    // brackets included): the bound on its memory, and on a stream with no end.
    if (FBase - FMarca > LimiteTrechoProdutosJson) {
        throw TrechoLongo{FBase};
    }
    FEntrada->read(FBloco.data(), static_cast<std::streamsize>(FBloco.size()));
    if (FEntrada->bad()) {
        throw EFalhaLeituraProdutos("Erro de leitura no arquivo de produtos.");
    }
    Fim = FBloco.data() + FEntrada->gcount();
    return Fim != P;
}

// ---- Values ---------------------------------------------------------------------

// A value as the parser hands it over; Composto is an array or an object
// where a plain value belongs.
struct Valor {
    enum class Tipo : std::uint8_t { Nulo, Booleano, Inteiro, SemSinal, Real, Texto, Composto };
    Tipo T = Tipo::Composto;
    bool B = false;
    std::int64_t I = 0;
    std::uint64_t U = 0;
    double D = 0;
    std::string_view S;

    static Valor De(Tipo t) {
        Valor v;
        v.T = t;
        return v;
    }
    bool NumeroInteiro() const { return T == Tipo::Inteiro || T == Tipo::SemSinal; }
    bool Numero() const { return NumeroInteiro() || T == Tipo::Real; }
    double Real() const {
        return T == Tipo::Inteiro    ? static_cast<double>(I)
               : T == Tipo::SemSinal ? static_cast<double>(U)
                                     : D;
    }
};

// Where a value stands, for the messages: record number and member path.
struct Local {
    std::size_t Registro;
    std::string_view Membro;

    [[noreturn]] void Erro(const std::string& problema) const {
        throw EEntradaInvalida("Registro " + std::to_string(Registro) + ", membro \"" +
                               Trecho(Membro) + "\": " + problema);
    }
};

template <typename Inteiro> Inteiro LeInteiro(const Valor& v, const Local& onde) {
    if (!v.NumeroInteiro()) {
        onde.Erro("esperado um número inteiro");
    }
    constexpr auto minimo = std::numeric_limits<Inteiro>::min();
    constexpr auto maximo = std::numeric_limits<Inteiro>::max();
    const bool cabe = v.T == Valor::Tipo::SemSinal ? v.U <= static_cast<std::uint64_t>(maximo)
                                                   : v.I >= minimo && v.I <= maximo;
    if (!cabe) {
        onde.Erro("valor fora do intervalo de " + std::to_string(minimo) + " a " +
                  std::to_string(maximo));
    }
    return static_cast<Inteiro>(v.T == Valor::Tipo::SemSinal ? static_cast<std::int64_t>(v.U)
                                                             : v.I);
}

Currency LeMoeda(const Valor& v, const Local& onde) {
    if (v.T == Valor::Tipo::Texto) {
        if (auto m = Currency::DeTexto(v.S)) {
            return *m;
        }
        onde.Erro("valor monetário inválido \"" + Trecho(v.S) +
                  "\" (use ponto decimal e no máximo quatro casas, como \"39.90\")");
    }
    if (v.Numero()) {
        if (auto m = Currency::DeDouble(v.Real())) {
            return *m;
        }
        onde.Erro("valor monetário fora do intervalo");
    }
    onde.Erro("esperado um valor monetário (texto como \"39.90\" ou número)");
}

double LeReal(const Valor& v, const Local& onde) {
    if (!v.Numero()) {
        onde.Erro("esperado um número");
    }
    // Real values become money in the files; reject what money cannot hold.
    if (!Currency::DeDouble(v.Real())) {
        onde.Erro("número fora do intervalo");
    }
    return v.Real();
}

bool LeBooleano(const Valor& v, const Local& onde) {
    if (v.T != Valor::Tipo::Booleano) {
        onde.Erro("esperado true ou false");
    }
    return v.B;
}

std::u16string LeTexto(const Valor& v, const Local& onde) {
    if (v.T != Valor::Tipo::Texto) {
        onde.Erro("esperado um texto");
    }
    // Most texts are ASCII, whose UTF-16 is its bytes widened.
    if (std::all_of(v.S.begin(), v.S.end(), [](char c) { return (c & 0x80) == 0; })) {
        return std::u16string(v.S.begin(), v.S.end());
    }
    return cargabal::Utf16(v.S);
}

int LeEnumerador(const Valor& v, std::span<const char* const> nomes, const Local& onde) {
    if (v.T == Valor::Tipo::Texto) {
        for (std::size_t i = 0; i < nomes.size(); ++i) {
            if (v.S == nomes[i]) {
                return static_cast<int>(i);
            }
        }
    }
    std::string validos;
    for (const char* n : nomes) {
        validos += validos.empty() ? "" : ", ";
        validos += n;
    }
    onde.Erro("esperado um destes nomes: " + validos);
}

using namespace cargabal;

void AplicaValor(const Membro& m, TZADeCargaBalItem& item, const Valor& v, const Local& onde) {
    switch (m.Tipo) {
    case TipoMembro::Inteiro16:
        GravaInteiro(m, item, LeInteiro<std::int16_t>(v, onde));
        return;
    case TipoMembro::Inteiro32:
        GravaInteiro(m, item, LeInteiro<std::int32_t>(v, onde));
        return;
    case TipoMembro::Moeda:
        GravaMoeda(m, item, LeMoeda(v, onde));
        return;
    case TipoMembro::Real:
        GravaReal(m, item, LeReal(v, onde));
        return;
    case TipoMembro::Booleano:
        GravaInteiro(m, item, LeBooleano(v, onde) ? 1 : 0);
        return;
    case TipoMembro::Enumeracao:
        GravaInteiro(m, item, LeEnumerador(v, m.Nomes, onde));
        return;
    case TipoMembro::Texto:
        GravaTexto(m, item, LeTexto(v, onde));
        return;
    }
}

// A sub-record given twice keeps only its last object, as a member given
// twice keeps its last value: the earlier one's members go back to their
// defaults.
void Restaura(TZADeCargaBalItem& item, std::string_view sub) {
    const TZADeCargaBalItem padrao;
    for (const Membro& m : TabelaMembros) {
        if (m.Nome.size() <= sub.size() || !m.Nome.starts_with(sub) || m.Nome[sub.size()] != '.') {
            continue;
        }
        CopiaMembro(m, padrao, item);
    }
}

// ---- The stream of events into records ---------------------------------------

// Where the records go: a fresh one when its object opens, handed over when
// it closes.
class Destino {
public:
    virtual ~Destino() = default;
    virtual TZADeCargaBalItem& Novo() = 0;
    virtual void Pronto(TZADeCargaBalItem& item) = 0;
};

class ParaLista final : public Destino {
public:
    explicit ParaLista(TZADeCargaBalItens& lista) : FLista(lista) {}
    TZADeCargaBalItem& Novo() override { return FLista.New(); }
    void Pronto(TZADeCargaBalItem&) override {}

private:
    TZADeCargaBalItens& FLista;
};

class ParaFuncao final : public Destino {
public:
    explicit ParaFuncao(const std::function<void(TZADeCargaBalItem&)>& cada) : FCada(cada) {}
    TZADeCargaBalItem& Novo() override {
        FItem = std::make_unique<TZADeCargaBalItem>();
        return *FItem;
    }
    void Pronto(TZADeCargaBalItem& item) override { FCada(item); }

private:
    const std::function<void(TZADeCargaBalItem&)>& FCada;
    std::unique_ptr<TZADeCargaBalItem> FItem;
};

class ParaDono final : public Destino {
public:
    explicit ParaDono(const EntregaRegistro& cada) : FCada(cada) {}
    TZADeCargaBalItem& Novo() override {
        FItem = FProximo ? std::move(FProximo) : std::make_unique<TZADeCargaBalItem>();
        return *FItem;
    }
    void Pronto(TZADeCargaBalItem&) override { FProximo = FCada(std::move(FItem)); }

private:
    const EntregaRegistro& FCada;
    std::unique_ptr<TZADeCargaBalItem> FItem;
    std::unique_ptr<TZADeCargaBalItem> FProximo; // given back to be filled next
};

// A name a key may take inside the item (level 0) or inside sub-record i
// (level 1 + i): a member, or at level 0 also a sub-record.
struct NomeNoNivel {
    std::string_view Nome;
    const Membro* Campo; // null for a sub-record
    std::ptrdiff_t Sub;
};

const std::vector<std::vector<NomeNoNivel>>& NomesPorNivel() {
    static const auto niveis = [] {
        const auto subs = NomesSubRegistros();
        std::vector<std::vector<NomeNoNivel>> r(subs.size() + 1);
        for (std::size_t i = 0; i < subs.size(); ++i) {
            r[0].push_back({subs[i], nullptr, static_cast<std::ptrdiff_t>(i)});
        }
        for (const Membro& m : TabelaMembros) {
            const std::size_t ponto = m.Nome.find('.');
            if (ponto == std::string_view::npos) {
                r[0].push_back({m.Nome, &m, -1});
                continue;
            }
            const auto sub = std::find(subs.begin(), subs.end(), m.Nome.substr(0, ponto));
            r[static_cast<std::size_t>(sub - subs.begin()) + 1].push_back(
                {m.Nome.substr(ponto + 1), &m, -1});
        }
        return r;
    }();
    return niveis;
}

// The parser's events applied straight into the records, through the member
// table. A composite value where a plain one belongs is passed over to its
// end before it is reported, so that a fault inside it (1e400) is the one
// named, as a fault of the text comes before one of meaning.
class Leitor {
public:
    explicit Leitor(Destino& destino) : FDestino(destino) {}

    // `posicao`: just past the bracket, for the message on too deep a nesting.
    void Abre(bool objeto, std::uint64_t posicao);
    void Fecha();
    void Chave(std::string_view chave);
    void Simples(const Valor& v);
    // A number past what a double holds, where a value belongs.
    [[noreturn]] void NumeroGrande() const;

    [[noreturn]] void Longo(std::uint64_t posicao) const {
        FalhaNoArquivo("mais de " + std::to_string(LimiteTrechoProdutosJson / (1024 * 1024)) +
                           " MiB seguidos sem um nome de membro ou valor simples",
                       posicao);
    }
    // The text is not JSON: `posicao` counts the bytes read up to and
    // including the first one that shows it (the end of the text counts as one).
    [[noreturn]] static void JsonInvalido(std::uint64_t posicao) {
        throw EEntradaInvalida("O arquivo de produtos não é um JSON válido (posição " +
                               std::to_string(posicao) + ").");
    }

private:
    enum class Nivel : std::uint8_t { Fora, Lista, Registro, SubRegistro, Depois };

    void AbreSubRegistro();
    [[noreturn]] void ErroDoComposto() const;
    Local Aqui() const { return Local{FRegistro, FCaminho}; }

    [[noreturn]] static void NaoELista() {
        throw EEntradaInvalida("O arquivo de produtos deve conter uma lista (array) de produtos.");
    }
    [[noreturn]] void NaoEObjeto() const {
        throw EEntradaInvalida("Registro " + std::to_string(FRegistro) +
                               ": esperado um objeto com as propriedades do produto.");
    }
    [[noreturn]] void FalhaNoArquivo(const std::string& problema, std::uint64_t posicao) const {
        throw EEntradaInvalida("O arquivo de produtos tem " + problema + " (posição " +
                               std::to_string(posicao) + ", registro " +
                               std::to_string(std::max<std::size_t>(FRegistro, 1)) + ").");
    }

    Destino& FDestino;
    Nivel FNivel = Nivel::Fora;
    int FPassando = 0; // depth inside a composite value being passed over
    std::size_t FRegistro = 0;
    TZADeCargaBalItem* FItem = nullptr;
    std::string_view FCaminho;       // member path of the current key
    const Membro* FMembro = nullptr; // the member it names, or
    std::ptrdiff_t FSub = -1;        // the sub-record it names
    std::size_t FSubAberto = 0;      // the sub-record whose object is open
    std::uint32_t FSubsVistos = 0;   // sub-records given in this record
};

void Leitor::Abre(bool objeto, std::uint64_t posicao) {
    if (FPassando > 0) {
        if (++FPassando > LimiteAninhamentoProdutosJson) {
            FalhaNoArquivo("valores aninhados em mais de " +
                               std::to_string(LimiteAninhamentoProdutosJson) + " níveis",
                           posicao);
        }
        return;
    }
    switch (FNivel) {
    case Nivel::Fora:
        if (objeto) {
            NaoELista();
        }
        FNivel = Nivel::Lista;
        return;
    case Nivel::Lista:
        ++FRegistro;
        if (objeto) {
            FItem = &FDestino.Novo();
            FSubsVistos = 0;
            FNivel = Nivel::Registro;
            return;
        }
        break;
    case Nivel::Registro:
        if (objeto && FSub >= 0) {
            AbreSubRegistro();
            return;
        }
        break;
    default:
        break;
    }
    FPassando = 1;
}

void Leitor::AbreSubRegistro() {
    const auto bit = std::uint32_t{1} << FSub;
    FSubAberto = static_cast<std::size_t>(FSub);
    if ((FSubsVistos & bit) != 0) {
        Restaura(*FItem, NomesSubRegistros()[FSubAberto]);
    }
    FSubsVistos |= bit;
    FSub = -1;
    FNivel = Nivel::SubRegistro;
}

void Leitor::Fecha() {
    if (FPassando > 0) {
        if (--FPassando == 0) {
            ErroDoComposto();
        }
        return;
    }
    switch (FNivel) {
    case Nivel::SubRegistro:
        FNivel = Nivel::Registro;
        break;
    case Nivel::Registro:
        FNivel = Nivel::Lista;
        FDestino.Pronto(*FItem);
        FItem = nullptr;
        break;
    default:
        FNivel = Nivel::Depois;
    }
}

void Leitor::Chave(std::string_view chave) {
    if (FPassando > 0) {
        return;
    }
    FSub = -1;
    FMembro = nullptr;
    const bool noItem = FNivel == Nivel::Registro;
    for (const NomeNoNivel& n : NomesPorNivel()[noItem ? 0 : FSubAberto + 1]) {
        if (n.Nome == chave) {
            FMembro = n.Campo;
            FSub = n.Sub;
            FCaminho = n.Campo != nullptr ? n.Campo->Nome : n.Nome;
            return;
        }
    }
    const std::string caminho =
        noItem ? std::string(chave)
               : std::string(NomesSubRegistros()[FSubAberto]).append(".").append(chave);
    Local{FRegistro, caminho}.Erro("membro desconhecido");
}

void Leitor::Simples(const Valor& v) {
    if (FPassando > 0) {
        return;
    }
    switch (FNivel) {
    case Nivel::Fora:
        NaoELista();
    case Nivel::Lista:
        ++FRegistro;
        NaoEObjeto();
    default:
        break;
    }
    if (FSub >= 0) {
        Aqui().Erro("esperado um objeto");
    }
    AplicaValor(*FMembro, *FItem, v, Aqui());
}

void Leitor::ErroDoComposto() const {
    if (FNivel == Nivel::Lista) {
        NaoEObjeto();
    }
    if (FSub >= 0) {
        Aqui().Erro("esperado um objeto");
    }
    AplicaValor(*FMembro, *FItem, Valor{}, Aqui());
    throw std::logic_error("um composto passou por valor simples");
}

// It stands where the last key left the reader.
void Leitor::NumeroGrande() const {
    switch (FNivel) {
    case Nivel::Fora:
        NaoELista();
    case Nivel::Lista:
        throw EEntradaInvalida("Registro " + std::to_string(FRegistro + (FPassando > 0 ? 0 : 1)) +
                               ": número fora do intervalo.");
    default:
        Aqui().Erro("número fora do intervalo");
    }
}

// ---- The scanner ----------------------------------------------------------------

// Bytes that end a plain run inside a string: the quote, the backslash,
// control bytes and the start of a multi-byte character.
constexpr std::array<bool, 256> FimDeTrecho = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[static_cast<std::size_t>(c)] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    }
    return t;
}();

// Of eight bytes, a high bit in each that ends a plain run. A borrow only
// marks bytes after a true one: the lowest mark is always true.
constexpr std::uint64_t MarcasDeFim(std::uint64_t v) {
    constexpr std::uint64_t Uns = 0x0101010101010101;
    constexpr std::uint64_t Altos = Uns * 0x80;
    const auto zeros = [](std::uint64_t x) { return (x - Uns) & ~x; };
    return (v | zeros(v ^ (Uns * '"')) | zeros(v ^ (Uns * '\\')) | ((v - Uns * 0x20) & ~v)) & Altos;
}

// The first byte in [q, fim) that ends a plain run, or fim; eight at a time.
const char* FimDoPlano(const char* q, const char* fim) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; fim - q >= 8; q += 8) {
            std::uint64_t palavra;
            std::memcpy(&palavra, q, sizeof palavra);
            if (const std::uint64_t marcas = MarcasDeFim(palavra); marcas != 0) {
                return q + std::countr_zero(marcas) / 8;
            }
        }
    }
    while (q != fim && !FimDeTrecho[static_cast<unsigned char>(*q)]) {
        ++q;
    }
    return q;
}

// What may follow the lead byte `c` of a UTF-8 character: the inclusive
// range of each continuation byte; none for a byte that cannot lead one.
struct Sequencia {
    int Quantos;
    std::array<std::uint8_t, 6> Faixas;
};

constexpr Sequencia SequenciaUtf8(int c) {
    if (c >= 0xC2 && c <= 0xDF) {
        return {1, {0x80, 0xBF}};
    }
    if (c == 0xE0) {
        return {2, {0xA0, 0xBF, 0x80, 0xBF}};
    }
    if (c == 0xED) { // no surrogates
        return {2, {0x80, 0x9F, 0x80, 0xBF}};
    }
    if (c >= 0xE1 && c <= 0xEF) {
        return {2, {0x80, 0xBF, 0x80, 0xBF}};
    }
    if (c == 0xF0) {
        return {3, {0x90, 0xBF, 0x80, 0xBF, 0x80, 0xBF}};
    }
    if (c >= 0xF1 && c <= 0xF3) {
        return {3, {0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF}};
    }
    if (c == 0xF4) {
        return {3, {0x80, 0x8F, 0x80, 0xBF, 0x80, 0xBF}};
    }
    return {0, {}};
}

// The length of the whole, well-formed multi-byte character at `q`, or 0
// when it is not one or does not end before `fim`.
std::size_t CaractereNoBloco(const char* q, const char* fim) {
    const Sequencia s = SequenciaUtf8(static_cast<unsigned char>(*q));
    if (s.Quantos == 0 || fim - q <= s.Quantos) {
        return 0;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.Quantos); ++i) {
        const auto d = static_cast<unsigned char>(q[i + 1]);
        if (d < s.Faixas[2 * i] || d > s.Faixas[2 * i + 1]) {
            return 0;
        }
    }
    return static_cast<std::size_t>(s.Quantos) + 1;
}

void AcrescentaUtf8(std::string& destino, char32_t ponto) {
    if (ponto < 0x80) {
        destino.push_back(static_cast<char>(ponto));
        return;
    }
    const int continuacoes = ponto < 0x800 ? 1 : ponto < 0x10000 ? 2 : 3;
    constexpr std::array<unsigned, 4> Marcas = {0, 0xC0, 0xE0, 0xF0};
    destino.push_back(static_cast<char>(Marcas[static_cast<std::size_t>(continuacoes)] |
                                        (ponto >> (6 * continuacoes))));
    for (int i = continuacoes - 1; i >= 0; --i) {
        destino.push_back(static_cast<char>(0x80 | ((ponto >> (6 * i)) & 0x3F)));
    }
}

constexpr bool Digito(int c) {
    return c >= '0' && c <= '9';
}

int ValorHex(int c) {
    if (Digito(c)) {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The value of a number that std::from_chars refuses as out of range: it
// rounds to infinity when its first significant digit, the exponent
// applied, stands left of the decimal point, else to zero; either keeps the
// sign.
double Extremo(std::string_view numero) {
    const bool negativo = numero.front() == '-';
    std::int64_t magnitude = 0; // digits left of the point, less zeros in front
    bool significativo = false;
    bool fracao = false;
    std::size_t i = negativo ? 1 : 0;
    for (; i < numero.size() && numero[i] != 'e' && numero[i] != 'E'; ++i) {
        if (numero[i] == '.') {
            fracao = true;
        } else if (!significativo && numero[i] == '0') {
            magnitude -= fracao ? 1 : 0;
        } else {
            significativo = true;
            magnitude += fracao ? 0 : 1;
        }
    }
    std::int64_t expoente = 0;
    const bool expoenteNegativo = i + 1 < numero.size() && numero[i + 1] == '-';
    for (++i; i < numero.size(); ++i) {
        if (Digito(numero[i])) {
            expoente = std::min<std::int64_t>(expoente * 10 + (numero[i] - '0'), 1'000'000'000);
        }
    }
    magnitude += expoenteNegativo ? -expoente : expoente;
    const double v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negativo ? -v : v;
}

// A number's text, checked against the JSON grammar, as the value the
// general library gives it: an integer without '.', 'e' or 'E' that fits
// 64 bits, else a double.
Valor ValorDoNumero(std::string_view texto, bool inteiro) {
    const char* const fim = texto.data() + texto.size();
    if (inteiro) {
        Valor v = Valor::De(texto.front() == '-' ? Valor::Tipo::Inteiro : Valor::Tipo::SemSinal);
        const auto r = v.T == Valor::Tipo::Inteiro ? std::from_chars(texto.data(), fim, v.I)
                                                   : std::from_chars(texto.data(), fim, v.U);
        if (r.ec == std::errc{}) {
            return v;
        }
    }
    Valor v = Valor::De(Valor::Tipo::Real);
    if (std::from_chars(texto.data(), fim, v.D).ec != std::errc{}) {
        v.D = Extremo(texto);
    }
    return v;
}

// A JSON text scanned straight from the Fonte's blocks and parsed into the
// Leitor's events. Strings are seen in place unless they hold escapes or
// cross a block; positions in messages and the run limit follow the general
// library byte for byte (it stays the reference the tests compare against).
class Analisador {
public:
    Analisador(Fonte& fonte, Leitor& leitor) : FFonte(fonte), FLeitor(leitor) {}
    void Analisa();

private:
    enum class Token : std::uint8_t {
        AbreLista,
        FechaLista,
        AbreObjeto,
        FechaObjeto,
        DoisPontos,
        Virgula,
        Texto,
        Numero,
        Literal,
        Fim,
    };

    Token Le();
    void PulaBom();
    void LeLiteral(std::string_view literal, Valor::Tipo tipo, bool b);
    void LeTexto();
    void LeTextoCopiando();
    void LeEscape();
    void LeUtf8(int inicial);
    int LeHex4();
    void LeNumero();
    template <typename Bytes> static bool NumeroValido(Bytes& bytes, bool& inteiro);
    void Simples(Token t);
    void NomeDoMembro(Token& t);

    // The byte at P is the first that is not JSON.
    [[noreturn]] void ErroAqui() const { Leitor::JsonInvalido(FFonte.Posicao() + 1); }
    // The token just read does not belong where it stands.
    [[noreturn]] void ErroNoToken() const { Leitor::JsonInvalido(FFimToken); }

    Fonte& FFonte;
    Leitor& FLeitor;
    std::uint64_t FFimToken = 0;      // position just past the last token
    Valor FValor;                     // of the last Texto, Numero or Literal
    std::string FCopia;               // a string with escapes or across blocks
    std::string FNumero;              // a number across blocks
    std::vector<std::uint8_t> FPilha; // open composites: 1 for an array
};

void Analisador::PulaBom() {
    if (FFonte.Espia() != 0xEF) {
        return;
    }
    FFonte.Pula();
    for (const int c : {0xBB, 0xBF}) {
        if (FFonte.Espia() != c) {
            ErroAqui();
        }
        FFonte.Pula();
    }
}

Analisador::Token Analisador::Le() {
    int c = FFonte.Espia();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        FFonte.Pula();
        c = FFonte.Espia();
    }
    Token t = Token::Literal;
    switch (c) {
    case '[':
        t = Token::AbreLista;
        break;
    case ']':
        t = Token::FechaLista;
        break;
    case '{':
        t = Token::AbreObjeto;
        break;
    case '}':
        t = Token::FechaObjeto;
        break;
    case ':':
        t = Token::DoisPontos;
        break;
    case ',':
        t = Token::Virgula;
        break;
    case 't':
        LeLiteral("true", Valor::Tipo::Booleano, true);
        FFimToken = FFonte.Posicao();
        return Token::Literal;
    case 'f':
        LeLiteral("false", Valor::Tipo::Booleano, false);
        FFimToken = FFonte.Posicao();
        return Token::Literal;
    case 'n':
        LeLiteral("null", Valor::Tipo::Nulo, false);
        FFimToken = FFonte.Posicao();
        return Token::Literal;
    case '"':
        FFonte.Pula();
        LeTexto();
        FFimToken = FFonte.Posicao();
        return Token::Texto;
    case Fonte::FimDoTexto:
        FFimToken = FFonte.Posicao() + 1;
        return Token::Fim;
    case '\0': // ends the text as its end does
        t = Token::Fim;
        break;
    default:
        if (c == '-' || Digito(c)) {
            LeNumero();
            FFimToken = FFonte.Posicao();
            return Token::Numero;
        }
        ErroAqui();
    }
    FFonte.Pula();
    FFimToken = FFonte.Posicao();
    return t;
}

void Analisador::LeLiteral(std::string_view literal, Valor::Tipo tipo, bool b) {
    FFonte.Pula();
    for (const char esperado : literal.substr(1)) {
        if (FFonte.Espia() != esperado) {
            ErroAqui();
        }
        FFonte.Pula();
    }
    FValor = Valor::De(tipo);
    FValor.B = b;
}

// After the opening quote. A string of plain bytes and whole characters
// within the block is seen where it lies.
void Analisador::LeTexto() {
    const char* const inicio = FFonte.P;
    const char* q = inicio;
    for (;;) {
        q = FimDoPlano(q, FFonte.Fim);
        if (q == FFonte.Fim) {
            break;
        }
        const int c = static_cast<unsigned char>(*q);
        if (c == '"') {
            FValor = Valor::De(Valor::Tipo::Texto);
            FValor.S = std::string_view(inicio, static_cast<std::size_t>(q - inicio));
            FFonte.P = q + 1;
            return;
        }
        const std::size_t n = CaractereNoBloco(q, FFonte.Fim);
        if (n == 0) {
            break;
        }
        q += n;
    }
    FCopia.assign(inicio, q);
    FFonte.P = q;
    LeTextoCopiando();
}

// Byte by byte across blocks, decoding escapes into FCopia.
void Analisador::LeTextoCopiando() {
    for (;;) {
        const char* q = FimDoPlano(FFonte.P, FFonte.Fim);
        FCopia.append(FFonte.P, q);
        FFonte.P = q;
        const int c = FFonte.Espia();
        if (c == Fonte::FimDoTexto) {
            ErroAqui();
        }
        if (!FimDeTrecho[static_cast<std::size_t>(c)]) {
            continue; // a new block begins with plain bytes
        }
        if (c == '"') {
            FFonte.Pula();
            FValor = Valor::De(Valor::Tipo::Texto);
            FValor.S = FCopia;
            return;
        }
        if (c == '\\') {
            FFonte.Pula();
            LeEscape();
        } else if (c >= 0x80) {
            LeUtf8(c);
        } else {
            ErroAqui(); // a control byte
        }
    }
}

void Analisador::LeUtf8(int inicial) {
    const Sequencia s = SequenciaUtf8(inicial);
    if (s.Quantos == 0) {
        ErroAqui();
    }
    FCopia.push_back(static_cast<char>(inicial));
    FFonte.Pula();
    for (int i = 0; i < s.Quantos; ++i) {
        const int d = FFonte.Espia();
        if (d < s.Faixas[2 * i] || d > s.Faixas[2 * i + 1]) {
            ErroAqui();
        }
        FCopia.push_back(static_cast<char>(d));
        FFonte.Pula();
    }
}

int Analisador::LeHex4() {
    int valor = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = ValorHex(FFonte.Espia());
        if (h < 0) {
            ErroAqui();
        }
        valor = valor * 16 + h;
        FFonte.Pula();
    }
    return valor;
}

// After the backslash.
void Analisador::LeEscape() {
    const int c = FFonte.Espia();
    const std::string_view de = "\"\\/bfnrt";
    const std::string_view para = "\"\\/\b\f\n\r\t";
    if (const auto i = de.find(static_cast<char>(c)); c >= 0 && i != std::string_view::npos) {
        FCopia.push_back(para[i]);
        FFonte.Pula();
        return;
    }
    if (c != 'u') {
        ErroAqui();
    }
    FFonte.Pula();
    char32_t ponto = static_cast<char32_t>(LeHex4());
    if (ponto >= 0xD800 && ponto <= 0xDBFF) {
        for (const int esperado : {'\\', 'u'}) {
            if (FFonte.Espia() != esperado) {
                ErroAqui();
            }
            FFonte.Pula();
        }
        const auto baixo = static_cast<char32_t>(LeHex4());
        if (baixo < 0xDC00 || baixo > 0xDFFF) {
            Leitor::JsonInvalido(FFonte.Posicao());
        }
        ponto = 0x10000 + ((ponto - 0xD800) << 10) + (baixo - 0xDC00);
    } else if (ponto >= 0xDC00 && ponto <= 0xDFFF) {
        Leitor::JsonInvalido(FFonte.Posicao());
    }
    AcrescentaUtf8(FCopia, ponto);
}

// A number wholly inside the block, looked at in place.
struct NoBloco {
    const char* P;
    int Atual() const { return static_cast<unsigned char>(*P); }
    void Avanca() { ++P; }
};

// A number across blocks, copied as it is read.
struct Copiando {
    Fonte& Origem;
    std::string& Texto;
    int Atual() const { return Origem.Espia(); }
    void Avanca() {
        Texto.push_back(*Origem.P);
        Origem.Pula();
    }
};

constexpr bool DeNumero(char c) {
    return Digito(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Leaves `bytes` at the byte after the number, or at the first that breaks
// the grammar (and then false). `inteiro`: neither fraction nor exponent.
template <typename Bytes> bool Analisador::NumeroValido(Bytes& bytes, bool& inteiro) {
    const auto proximo = [&bytes] {
        bytes.Avanca();
        return bytes.Atual();
    };
    const auto digitos = [&](int c) {
        while (Digito(c)) {
            c = proximo();
        }
        return c;
    };
    int c = bytes.Atual();
    if (c == '-' && !Digito(c = proximo())) {
        return false;
    }
    c = c == '0' ? proximo() : digitos(c);
    if (c == '.') {
        inteiro = false;
        if (!Digito(c = proximo())) {
            return false;
        }
        c = digitos(c);
    }
    if (c == 'e' || c == 'E') {
        inteiro = false;
        c = proximo();
        if ((c == '+' || c == '-') && !Digito(c = proximo())) {
            return false;
        }
        if (!Digito(c)) {
            return false;
        }
        digitos(c);
    }
    return true;
}

// At the sign or the first digit. The byte after the number is looked at and
// left for the next token.
void Analisador::LeNumero() {
    bool inteiro = true;
    const char* fim = FFonte.P;
    while (fim != FFonte.Fim && DeNumero(*fim)) {
        ++fim;
    }
    if (fim != FFonte.Fim) {
        NoBloco bytes{FFonte.P};
        const bool valido = NumeroValido(bytes, inteiro);
        const char* const inicio = std::exchange(FFonte.P, bytes.P);
        if (!valido) {
            ErroAqui();
        }
        FValor = ValorDoNumero(
            std::string_view(inicio, static_cast<std::size_t>(FFonte.P - inicio)), inteiro);
        return;
    }
    FNumero.clear();
    Copiando bytes{FFonte, FNumero};
    if (!NumeroValido(bytes, inteiro)) {
        ErroAqui();
    }
    FValor = ValorDoNumero(FNumero, inteiro);
}

// ---- The grammar ---------------------------------------------------------------

// A token where a value belongs, other than an array or an object.
void Analisador::Simples(Token t) {
    if (t == Token::Numero) {
        if (FValor.T == Valor::Tipo::Real && !std::isfinite(FValor.D)) {
            FLeitor.NumeroGrande();
        }
        // The byte after a number has been read too.
        FFonte.Marca(FFonte.Posicao() + (FFonte.P != FFonte.Fim ? 1 : 0));
    } else if (t == Token::Texto || t == Token::Literal) {
        FFonte.Marca(FFonte.Posicao());
    } else {
        ErroNoToken();
    }
    FLeitor.Simples(FValor);
}

// At the token after '{' or after a member's ','; leaves `t` at the value.
void Analisador::NomeDoMembro(Token& t) {
    if (t != Token::Texto) {
        ErroNoToken();
    }
    FFonte.Marca(FFonte.Posicao());
    FLeitor.Chave(FValor.S);
    if (Le() != Token::DoisPontos) {
        ErroNoToken();
    }
    t = Le();
}

void Analisador::Analisa() {
    PulaBom();
    Token t = Le();
    bool fechou = false; // a composite just closed: no value to take
    for (;;) {
        if (!fechou && (t == Token::AbreObjeto || t == Token::AbreLista)) {
            const bool objeto = t == Token::AbreObjeto;
            FLeitor.Abre(objeto, FFonte.Posicao());
            t = Le();
            if (t != (objeto ? Token::FechaObjeto : Token::FechaLista)) {
                if (objeto) {
                    NomeDoMembro(t);
                }
                FPilha.push_back(objeto ? 0 : 1);
                continue;
            }
            FLeitor.Fecha();
        } else if (!fechou) {
            Simples(t);
        }
        fechou = false;
        if (FPilha.empty()) {
            break;
        }
        const bool lista = FPilha.back() != 0;
        t = Le();
        if (t == Token::Virgula) {
            t = Le();
            if (!lista) {
                NomeDoMembro(t);
            }
            continue;
        }
        if (t != (lista ? Token::FechaLista : Token::FechaObjeto)) {
            ErroNoToken();
        }
        FLeitor.Fecha();
        FPilha.pop_back();
        fechou = true;
    }
    if (Le() != Token::Fim) {
        ErroNoToken();
    }
}

void Le(Fonte& fonte, Destino& destino) {
    Leitor leitor(destino);
    Analisador analisador(fonte, leitor);
    try {
        analisador.Analisa();
    } catch (const TrechoLongo& t) {
        leitor.Longo(t.Posicao);
    }
}

// ---- The reference parser -------------------------------------------------------

// An input iterator over a Fonte for the general JSON library; the default
// one is the end.
class Cursor {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Cursor() = default;
    explicit Cursor(Fonte& fonte) : FFonte(&fonte) {}
    char operator*() const { return *FFonte->P; }
    Cursor& operator++() {
        FFonte->Pula();
        return *this;
    }
    Cursor operator++(int) {
        Cursor antes = *this;
        FFonte->Pula();
        return antes;
    }
    bool operator==(const Cursor& outro) const { return NoFim() == outro.NoFim(); }

private:
    bool NoFim() const { return FFonte == nullptr || FFonte->Espia() == Fonte::FimDoTexto; }
    Fonte* FFonte = nullptr;
};

// The general library's events handed to the Leitor.
class Eventos {
public:
    Eventos(Fonte& fonte, Leitor& leitor) : FFonte(fonte), FLeitor(leitor) {}

    bool null() { return Simples(Valor::De(Valor::Tipo::Nulo)); }
    bool boolean(bool b) {
        Valor v = Valor::De(Valor::Tipo::Booleano);
        v.B = b;
        return Simples(v);
    }
    bool number_integer(json::number_integer_t n) {
        Valor v = Valor::De(Valor::Tipo::Inteiro);
        v.I = n;
        return Simples(v);
    }
    bool number_unsigned(json::number_unsigned_t n) {
        Valor v = Valor::De(Valor::Tipo::SemSinal);
        v.U = n;
        return Simples(v);
    }
    bool number_float(json::number_float_t d, const json::string_t&) {
        Valor v = Valor::De(Valor::Tipo::Real);
        v.D = d;
        return Simples(v);
    }
    bool string(json::string_t& s) {
        Valor v = Valor::De(Valor::Tipo::Texto);
        v.S = s;
        return Simples(v);
    }
    bool binary(json::binary_t&) { return Simples(Valor{}); }
    bool start_object(std::size_t) { return Abre(true); }
    bool start_array(std::size_t) { return Abre(false); }
    bool end_object() { return Fecha(); }
    bool end_array() { return Fecha(); }
    bool key(json::string_t& chave) {
        FFonte.Marca(FFonte.Posicao());
        FLeitor.Chave(chave);
        return true;
    }
    bool parse_error(std::size_t posicao, const std::string&, const json::exception& e) {
        constexpr int NumeroForaDoIntervalo = 406;
        if (e.id == NumeroForaDoIntervalo) {
            FLeitor.NumeroGrande();
        }
        Leitor::JsonInvalido(posicao);
    }

private:
    bool Simples(const Valor& v) {
        FFonte.Marca(FFonte.Posicao());
        FLeitor.Simples(v);
        return true;
    }
    bool Abre(bool objeto) {
        FLeitor.Abre(objeto, FFonte.Posicao());
        return true;
    }
    bool Fecha() {
        FLeitor.Fecha();
        return true;
    }

    Fonte& FFonte;
    Leitor& FLeitor;
};

void LeReferencia(Fonte& fonte, Destino& destino) {
    Leitor leitor(destino);
    Eventos eventos(fonte, leitor);
    try {
        json::sax_parse(Cursor(fonte), Cursor(), &eventos);
    } catch (const TrechoLongo& t) {
        leitor.Longo(t.Posicao);
    }
}

} // namespace

std::string Trecho(std::string_view texto) {
    constexpr std::size_t Maximo = 60;
    if (texto.size() <= Maximo) {
        return std::string(texto);
    }
    std::size_t fim = Maximo;
    // Cut before a UTF-8 continuation byte, never inside a character.
    while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) {
        --fim;
    }
    return std::string(texto.substr(0, fim)) + "…";
}

void LeProdutosJson(std::istream& entrada, const std::function<void(TZADeCargaBalItem&)>& cada) {
    Fonte fonte(entrada);
    ParaFuncao destino(cada);
    Le(fonte, destino);
}

void LeProdutosJson(std::istream& entrada, const EntregaRegistro& cada) {
    Fonte fonte(entrada);
    ParaDono destino(cada);
    Le(fonte, destino);
}

void LeProdutosJson(std::string_view texto, TZADeCargaBalItens& destino) {
    Fonte fonte(texto);
    ParaLista lista(destino);
    Le(fonte, lista);
}

void LeProdutosJsonReferencia(std::istream& entrada,
                              const std::function<void(TZADeCargaBalItem&)>& cada) {
    Fonte fonte(entrada);
    ParaFuncao destino(cada);
    LeReferencia(fonte, destino);
}

std::optional<TZADeCargaBalModelo> ModeloPorNome(std::string_view nome) {
    auto minusculo = [](std::string_view s) {
        std::string r(s);
        for (char& c : r) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return r;
    };
    for (int i = 0; i < QuantidadeModelos; ++i) {
        const auto m = static_cast<TZADeCargaBalModelo>(i);
        if (minusculo(NomeEnumerador(m)) == minusculo(nome)) {
            return m;
        }
    }
    return std::nullopt;
}

} // namespace cli
