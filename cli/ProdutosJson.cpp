#include "cli/ProdutosJson.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/Membros.hpp"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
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
class Fonte {
public:
    explicit Fonte(std::istream& entrada) : FEntrada(&entrada), FBloco(TamanhoBloco) {}
    explicit Fonte(std::string_view texto) : FDados(texto.data()), FFim(texto.size()) {}

    bool Acabou() { return FPos == FFim && !Recarrega(); }
    char Atual() const { return FDados[FPos]; }
    void Avanca() { ++FPos; }
    // Bytes taken so far.
    std::uint64_t Posicao() const { return FBase + FPos; }
    // The parser finished a key or a plain value: it holds no text before here.
    void Marca() { FMarca = Posicao(); }

private:
    static constexpr std::size_t TamanhoBloco = 64 * 1024;
    bool Recarrega();

    std::istream* FEntrada = nullptr;
    std::vector<char> FBloco;
    const char* FDados = nullptr;
    std::size_t FPos = 0;
    std::size_t FFim = 0;
    std::uint64_t FBase = 0;
    std::uint64_t FMarca = 0;
};

bool Fonte::Recarrega() {
    if (FEntrada == nullptr) {
        return false;
    }
    FBase += FFim;
    FPos = 0;
    FFim = 0;
    // The parser keeps every byte since its last key or value (blanks and
    // brackets included): the bound on its memory, and on a stream with no end.
    if (FBase - FMarca > LimiteTrechoProdutosJson) {
        throw TrechoLongo{FBase};
    }
    FEntrada->read(FBloco.data(), static_cast<std::streamsize>(FBloco.size()));
    if (FEntrada->bad()) {
        throw EFalhaLeituraProdutos("Erro de leitura no arquivo de produtos.");
    }
    FDados = FBloco.data();
    FFim = static_cast<std::size_t>(FEntrada->gcount());
    return FFim > 0;
}

// An input iterator over a Fonte for the parser; the default one is the end.
class Cursor {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Cursor() = default;
    explicit Cursor(Fonte& fonte) : FFonte(&fonte) {}
    char operator*() const { return FFonte->Atual(); }
    Cursor& operator++() {
        FFonte->Avanca();
        return *this;
    }
    Cursor operator++(int) {
        Cursor antes = *this;
        FFonte->Avanca();
        return antes;
    }
    bool operator==(const Cursor& outro) const { return NoFim() == outro.NoFim(); }

private:
    bool NoFim() const { return FFonte == nullptr || FFonte->Acabou(); }
    Fonte* FFonte = nullptr;
};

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
    explicit ParaDono(const std::function<void(std::unique_ptr<TZADeCargaBalItem>)>& cada)
        : FCada(cada) {}
    TZADeCargaBalItem& Novo() override {
        FItem = std::make_unique<TZADeCargaBalItem>();
        return *FItem;
    }
    void Pronto(TZADeCargaBalItem&) override { FCada(std::move(FItem)); }

private:
    const std::function<void(std::unique_ptr<TZADeCargaBalItem>)>& FCada;
    std::unique_ptr<TZADeCargaBalItem> FItem;
};

// The parser's events applied straight into the records, through the member
// table. A composite value where a plain one belongs is passed over to its
// end before it is reported, so that a fault inside it (1e400) is the one
// named, as a fault of the text comes before one of meaning.
class Leitor {
public:
    Leitor(Fonte& fonte, Destino& destino) : FFonte(fonte), FDestino(destino) {}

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
    bool key(json::string_t& chave);
    bool parse_error(std::size_t posicao, const std::string&, const json::exception& e);

    [[noreturn]] void Longo(std::uint64_t posicao) const {
        FalhaNoArquivo("mais de " + std::to_string(LimiteTrechoProdutosJson / (1024 * 1024)) +
                           " MiB seguidos sem um nome de membro ou valor simples",
                       posicao);
    }

private:
    enum class Nivel : std::uint8_t { Fora, Lista, Registro, SubRegistro, Depois };

    bool Abre(bool objeto);
    bool Fecha();
    bool Simples(const Valor& v);
    void AbreSubRegistro();
    [[noreturn]] void ErroDoComposto() const;
    [[noreturn]] void NumeroGrande() const;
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

    Fonte& FFonte;
    Destino& FDestino;
    Nivel FNivel = Nivel::Fora;
    int FPassando = 0; // depth inside a composite value being passed over
    std::size_t FRegistro = 0;
    TZADeCargaBalItem* FItem = nullptr;
    std::string FCaminho;            // member path of the current key
    const Membro* FMembro = nullptr; // the member it names, or
    std::ptrdiff_t FSub = -1;        // the sub-record it names
    std::string_view FSubAberto;     // the sub-record whose object is open
    std::uint32_t FSubsVistos = 0;   // sub-records given in this record
};

bool Leitor::Abre(bool objeto) {
    if (FPassando > 0) {
        if (++FPassando > LimiteAninhamentoProdutosJson) {
            FalhaNoArquivo("valores aninhados em mais de " +
                               std::to_string(LimiteAninhamentoProdutosJson) + " níveis",
                           FFonte.Posicao());
        }
        return true;
    }
    switch (FNivel) {
    case Nivel::Fora:
        if (objeto) {
            NaoELista();
        }
        FNivel = Nivel::Lista;
        return true;
    case Nivel::Lista:
        ++FRegistro;
        if (objeto) {
            FItem = &FDestino.Novo();
            FSubsVistos = 0;
            FNivel = Nivel::Registro;
            return true;
        }
        break;
    case Nivel::Registro:
        if (objeto && FSub >= 0) {
            AbreSubRegistro();
            return true;
        }
        break;
    default:
        break;
    }
    FPassando = 1;
    return true;
}

void Leitor::AbreSubRegistro() {
    const auto bit = std::uint32_t{1} << FSub;
    FSubAberto = NomesSubRegistros()[static_cast<std::size_t>(FSub)];
    if ((FSubsVistos & bit) != 0) {
        Restaura(*FItem, FSubAberto);
    }
    FSubsVistos |= bit;
    FSub = -1;
    FNivel = Nivel::SubRegistro;
}

bool Leitor::Fecha() {
    if (FPassando > 0) {
        if (--FPassando == 0) {
            ErroDoComposto();
        }
        return true;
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
    return true;
}

bool Leitor::key(json::string_t& chave) {
    FFonte.Marca();
    if (FPassando > 0) {
        return true;
    }
    FSub = -1;
    FMembro = nullptr;
    const bool simples = chave.find('.') == std::string::npos;
    if (FNivel == Nivel::Registro) {
        FCaminho.assign(chave);
        const auto nomes = NomesSubRegistros();
        const auto sub = std::find(nomes.begin(), nomes.end(), chave);
        if (sub != nomes.end()) {
            FSub = sub - nomes.begin();
            return true;
        }
    } else {
        FCaminho.assign(FSubAberto).append(".").append(chave);
    }
    FMembro = simples ? ProcuraMembro(FCaminho) : nullptr;
    if (FMembro == nullptr) {
        Aqui().Erro("membro desconhecido");
    }
    return true;
}

bool Leitor::Simples(const Valor& v) {
    FFonte.Marca();
    if (FPassando > 0) {
        return true;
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
    return true;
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

// The parser stops at a number past what a double holds; it stands where
// the last key left the reader.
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

bool Leitor::parse_error(std::size_t posicao, const std::string&, const json::exception& e) {
    constexpr int NumeroForaDoIntervalo = 406;
    if (e.id == NumeroForaDoIntervalo) {
        NumeroGrande();
    }
    throw EEntradaInvalida("O arquivo de produtos não é um JSON válido (posição " +
                           std::to_string(posicao) + ").");
}

void Le(Fonte& fonte, Destino& destino) {
    Leitor leitor(fonte, destino);
    try {
        json::sax_parse(Cursor(fonte), Cursor(), &leitor);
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

void LeProdutosJson(std::istream& entrada,
                    const std::function<void(std::unique_ptr<TZADeCargaBalItem>)>& cada) {
    Fonte fonte(entrada);
    ParaDono destino(cada);
    Le(fonte, destino);
}

void LeProdutosJson(std::istream& entrada, TZADeCargaBalItens& destino) {
    Fonte fonte(entrada);
    ParaLista lista(destino);
    Le(fonte, lista);
}

void LeProdutosJson(std::string_view texto, TZADeCargaBalItens& destino) {
    Fonte fonte(texto);
    ParaLista lista(destino);
    Le(fonte, lista);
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
