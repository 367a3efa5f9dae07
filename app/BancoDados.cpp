#include "app/BancoDados.hpp"

#include "app/Texto.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace loja {

namespace {

std::string SemEspacosNoFim(std::string texto) {
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back()))) {
        texto.pop_back();
    }
    return texto;
}

std::string MensagemConexao(const pg_conn* conexao) {
    const char* msg = conexao ? PQerrorMessage(conexao) : nullptr;
    std::string texto = SemEspacosNoFim(msg ? msg : "");
    return texto.empty() ? "Falha na comunicação com o banco de dados." : texto;
}

// The server's primary message ("relation \"produto\" does not exist"), which
// is what a user can act on; libpq's full text when the server sent none.
std::string MensagemResultado(const pg_result* resultado, const pg_conn* conexao, int tempoLimite) {
    const char* estado = PQresultErrorField(resultado, PG_DIAG_SQLSTATE);
    // query_canceled: our own cancel never reaches here (its result is
    // drained unread), so it is the statement timeout.
    if (tempoLimite > 0 && estado != nullptr && std::string_view(estado) == "57014") {
        return "A consulta ao banco de dados passou do tempo limite de " +
               std::to_string(tempoLimite) +
               " s e foi cancelada; uma tabela pode estar bloqueada por outra transação. "
               "Tente novamente mais tarde (o limite é \"tempo_limite\" da seção [bd] do "
               "arquivo.ini).";
    }
    if (const char* primaria = PQresultErrorField(resultado, PG_DIAG_MESSAGE_PRIMARY)) {
        return primaria;
    }
    std::string texto = SemEspacosNoFim(PQresultErrorMessage(resultado));
    return texto.empty() ? MensagemConexao(conexao) : texto;
}

bool CaractereDeNome(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Walks the text and calls `parametro(nome)` for every ":nome" outside quoted
// literals and identifiers; "::" casts are left alone. Returns the text with
// each parameter replaced by what `parametro` returns.
template <typename F> std::string PercorreParametros(const std::string& texto, F&& parametro) {
    std::string saida;
    saida.reserve(texto.size());
    char aspas = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (aspas != 0) {
            aspas = c == aspas ? 0 : aspas;
            saida += c;
        } else if (c == '\'' || c == '"') {
            aspas = c;
            saida += c;
        } else if (c == ':' && i + 1 < texto.size() && texto[i + 1] == ':') {
            saida += "::";
            ++i;
        } else if (c == ':' && i + 1 < texto.size() && CaractereDeNome(texto[i + 1])) {
            std::size_t fim = i + 1;
            while (fim < texto.size() && CaractereDeNome(texto[fim])) {
                ++fim;
            }
            saida += parametro(texto.substr(i + 1, fim - i - 1));
            i = fim - 1;
        } else {
            saida += c;
        }
    }
    return saida;
}

// Reads and drops whatever the connection still has for the last statement,
// rows of a copy included, until it is idle. false when it cannot get there
// (the copy broke off with the connection still up): the connection must
// then be closed.
bool Drena(pg_conn* conexao) {
    while (Resultado resto{PQgetResult(conexao)}) {
        if (PQresultStatus(resto.get()) != PGRES_COPY_OUT) {
            continue;
        }
        char* linha = nullptr;
        int tamanho = 0;
        while ((tamanho = PQgetCopyData(conexao, &linha, 0)) > 0) {
            PQfreemem(linha);
        }
        if (tamanho == -2 && PQstatus(conexao) == CONNECTION_OK) {
            return false;
        }
    }
    return true;
}

// The value of one escape of a copied field (after the backslash, at
// `p`); moves `p` past it.
char Escape(const char*& p, const char* fim) {
    const char c = *p++;
    switch (c) {
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case 'x': {
        int valor = 0;
        int digitos = 0;
        for (; digitos < 2 && p < fim && std::isxdigit(static_cast<unsigned char>(*p)); ++digitos) {
            const char h = *p++;
            valor = valor * 16 + (std::isdigit(static_cast<unsigned char>(h))
                                      ? h - '0'
                                      : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
        }
        return digitos == 0 ? 'x' : static_cast<char>(valor);
    }
    default:
        break;
    }
    if (c < '0' || c > '7') {
        return c; // any other byte stands for itself
    }
    int valor = c - '0';
    for (int digitos = 1; digitos < 3 && p < fim && *p >= '0' && *p <= '7'; ++digitos) {
        valor = valor * 8 + (*p++ - '0');
    }
    return static_cast<char>(valor);
}

} // namespace

// ---- Connection ------------------------------------------------------------

void TConexao::LiberaConexao::operator()(pg_conn* c) const {
    PQfinish(c);
}

TConexao::TConexao() = default;
TConexao::~TConexao() = default;

void TConexao::SetConnected(bool valor) {
    if (valor == Connected()) {
        return;
    }
    FConexao.reset();
    if (!valor) {
        return;
    }
    const std::string porta = std::to_string(Port);
    const std::string tempo = std::to_string(TempoLimiteConexao);
    const std::string opcoes =
        "-c statement_timeout=" + std::to_string(std::max(TempoLimiteConsulta, 0)) + "s";
    const std::array<const char*, 10> chaves = {"host",
                                                "port",
                                                "user",
                                                "password",
                                                "dbname",
                                                "connect_timeout",
                                                "client_encoding",
                                                "application_name",
                                                "options",
                                                nullptr};
    const std::array<const char*, 10> valores = {
        Server.c_str(), porta.c_str(), Username.c_str(),  Password.c_str(), Database.c_str(),
        tempo.c_str(),  "UTF8",        "OrbitraCargaBal", opcoes.c_str(),   nullptr};
    std::unique_ptr<pg_conn, LiberaConexao> conexao(
        PQconnectdbParams(chaves.data(), valores.data(), 0));
    if (!conexao || PQstatus(conexao.get()) != CONNECTION_OK) {
        throw EBancoDados(MensagemConexao(conexao.get()));
    }
    FConexao = std::move(conexao);
    FTempoLimiteAplicado = std::max(TempoLimiteConsulta, 0);
}

// ---- Fields ----------------------------------------------------------------

void LiberaResultado::operator()(pg_result* r) const {
    PQclear(r);
}

void TConsulta::LiberaMemoria::operator()(char* p) const {
    PQfreemem(p);
}

std::int64_t TCampo::AsLargeInt() const {
    const std::string_view texto = Texto();
    if (texto.empty()) {
        return 0;
    }
    std::int64_t valor = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (erro == std::errc{} && fim == texto.data() + texto.size()) {
        return valor;
    }
    // A numeric column holding a whole number ("30.00") still reads as one.
    const double real = AsFloat();
    if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 9.2e18) {
        return static_cast<std::int64_t>(real);
    }
    throw EBancoDados("O campo \"" + std::string(FNome) + "\" não contém um número inteiro: \"" +
                      std::string(texto) + "\".");
}

std::int32_t TCampo::AsInteger() const {
    const std::int64_t valor = AsLargeInt();
    if (valor < std::numeric_limits<std::int32_t>::min() ||
        valor > std::numeric_limits<std::int32_t>::max()) {
        throw EBancoDados("O valor " + std::to_string(valor) + " do campo \"" + std::string(FNome) +
                          "\" não cabe em um número inteiro de 32 bits.");
    }
    return static_cast<std::int32_t>(valor);
}

std::string TCampo::AsString() const {
    return std::string(Texto());
}

double TCampo::AsFloat() const {
    const std::string_view texto = Texto();
    if (texto.empty()) {
        return 0.0;
    }
    double valor = 0.0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (erro != std::errc{} || fim != texto.data() + texto.size()) {
        throw EBancoDados("O campo \"" + std::string(FNome) + "\" não contém um número: \"" +
                          std::string(texto) + "\".");
    }
    return valor;
}

// ---- Query -----------------------------------------------------------------

TConsulta::TConsulta(TConexao& conexao) : FConexao(conexao) {}

TConsulta::~TConsulta() {
    Descarta();
}

void TConsulta::AtualizaParametros() {
    std::string texto;
    for (const std::string& linha : SQL) {
        texto += linha + '\n';
    }
    PercorreParametros(texto, [&](const std::string& nome) {
        auto achado = std::ranges::find_if(
            FParametros, [&](const auto& p) { return IgualSemCaixa(p->Nome(), nome); });
        if (achado == FParametros.end()) {
            FParametros.push_back(std::make_unique<TParametro>(nome));
        }
        return std::string();
    });
}

TParametro& TConsulta::ParamByName(std::string_view nome) {
    AtualizaParametros();
    for (const auto& p : FParametros) {
        if (IgualSemCaixa(p->Nome(), nome)) {
            return *p;
        }
    }
    throw EBancoDados("Parâmetro \"" + std::string(nome) + "\" não encontrado.");
}

template <typename F> std::string TConsulta::TextoCom(F&& parametro) const {
    std::string texto;
    for (std::size_t i = 0; i < SQL.size(); ++i) {
        texto += SQL[i];
        if (i + 1 < SQL.size()) {
            texto += '\n';
        }
    }
    return PercorreParametros(texto, [&](const std::string& nome) {
        for (std::size_t i = 0; i < FParametros.size(); ++i) {
            if (IgualSemCaixa(FParametros[i]->Nome(), nome)) {
                return parametro(i);
            }
        }
        return std::string("NULL"); // unreachable: AtualizaParametros saw every name
    });
}

std::string TConsulta::TextoServidor() const {
    return TextoCom([](std::size_t i) { return "$" + std::to_string(i + 1); });
}

// A copy takes no parameters: each value goes in the text as a literal,
// quoted by libpq for this connection. An untyped literal takes its type
// from where it stands, as the untyped parameter did.
std::string TConsulta::TextoComLiterais(pg_conn* conexao) const {
    return TextoCom([&](std::size_t i) {
        const std::optional<std::string>& valor = FParametros[i]->Valor();
        if (!valor) {
            return std::string("NULL");
        }
        std::unique_ptr<char, LiberaMemoria> literal(
            PQescapeLiteral(conexao, valor->data(), valor->size()));
        if (!literal) {
            throw EBancoDados(MensagemConexao(conexao));
        }
        return std::string(literal.get());
    });
}

void TConsulta::Open(TLeitura leitura) {
    Close();
    FLeitura = leitura;
    AtualizaParametros();
    // The window stays open for days: a connection that the server dropped
    // in the meantime (a restart) is made anew once, and the query runs again.
    for (int tentativa = 0;; ++tentativa) {
        try {
            Executa();
            return;
        } catch (const EBancoDados&) {
            const bool caiu = FConexao.Connected() && PQstatus(FConexao.Handle()) == CONNECTION_BAD;
            if (!caiu || tentativa > 0) {
                throw;
            }
            FConexao.SetConnected(false);
        }
    }
}

void TConsulta::Executa() {
    // Like a connection that closes itself while idle: the query connects
    // when it has to.
    FConexao.SetConnected(true);
    std::vector<const char*> valores;
    for (const auto& p : FParametros) {
        valores.push_back(p->Valor() ? p->Valor()->c_str() : nullptr);
    }
    pg_conn* conexao = FConexao.Handle();
    if (FLeitura == TLeitura::Copia) {
        ExecutaCopia(conexao, valores);
        return;
    }
    const std::string texto = TextoServidor();
    if (!PQsendQueryParams(conexao, texto.c_str(), static_cast<int>(valores.size()), nullptr,
                           valores.data(), nullptr, nullptr, 0)) {
        throw EBancoDados(MensagemConexao(conexao));
    }
    PQsetSingleRowMode(conexao);
    FColunas.clear();
    FConexaoDaConsulta = conexao;
    FAtiva = true;
    LeProximaLinha();
    FNoInicio = true;
}

void TConsulta::ExecutaCopia(pg_conn* conexao, const std::vector<const char*>& valores) {
    const int limite = FConexao.TempoLimiteAplicado();
    // A copy sends no column names: the query is run first for none of its
    // rows, which also brings the server's errors about the query itself.
    // One statement, so that a pooler between us and the server cannot send
    // its parts to different sessions.
    const std::string vazia = "SELECT * FROM (\n" + TextoServidor() + "\n) AS colunas LIMIT 0";
    Resultado descricao(PQexecParams(conexao, vazia.c_str(), static_cast<int>(valores.size()),
                                     nullptr, valores.data(), nullptr, nullptr, 0));
    if (!descricao) {
        throw EBancoDados(MensagemConexao(conexao));
    }
    if (PQresultStatus(descricao.get()) != PGRES_TUPLES_OK) {
        throw EBancoDados(MensagemResultado(descricao.get(), conexao, limite));
    }
    const std::string texto = "COPY (\n" + TextoComLiterais(conexao) + "\n) TO STDOUT";
    if (!PQsendQuery(conexao, texto.c_str())) {
        throw EBancoDados(MensagemConexao(conexao));
    }
    Resultado inicio(PQgetResult(conexao));
    if (!inicio || PQresultStatus(inicio.get()) != PGRES_COPY_OUT) {
        const std::string mensagem =
            inicio ? MensagemResultado(inicio.get(), conexao, limite) : MensagemConexao(conexao);
        inicio.reset();
        if (!Drena(conexao)) {
            FConexao.SetConnected(false);
        }
        throw EBancoDados(mensagem);
    }
    FColunas.clear();
    FConexaoDaConsulta = conexao;
    FLinha = std::move(descricao);
    FAtiva = true;
    LeProximaCopia();
    FNoInicio = true;
}

void TConsulta::LeProximaLinha() {
    if (FLeitura == TLeitura::Copia) {
        LeProximaCopia();
        return;
    }
    pg_conn* conexao = FConexao.Handle();
    Resultado resultado(PQgetResult(conexao));
    if (!resultado) {
        FEof = true;
        return;
    }
    switch (PQresultStatus(resultado.get())) {
    case PGRES_SINGLE_TUPLE:
        FLinha = std::move(resultado);
        FEof = false;
        return;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        // The end: keep this result for its column names, then let the
        // connection become idle.
        FLinha = std::move(resultado);
        FEof = true;
        while (Resultado resto{PQgetResult(conexao)}) {
        }
        return;
    default: {
        const std::string mensagem =
            MensagemResultado(resultado.get(), conexao, FConexao.TempoLimiteAplicado());
        resultado.reset();
        while (Resultado resto{PQgetResult(conexao)}) {
        }
        FLinha.reset();
        FAtiva = false;
        FEof = true;
        throw EBancoDados(mensagem);
    }
    }
}

void TConsulta::LeProximaCopia() {
    pg_conn* conexao = FConexao.Handle();
    char* linha = nullptr;
    const int tamanho = PQgetCopyData(conexao, &linha, 0);
    FLinhaCopiada.reset(linha);
    if (tamanho > 0) {
        FEof = false;
        SeparaCampos(static_cast<std::size_t>(tamanho));
        return;
    }
    FEof = true;
    FLinhaCopiada.reset();
    // The end of the copy: the statement's own result says how it went (a
    // timeout or an error on a later row comes here).
    std::string mensagem;
    if (tamanho == -2) {
        mensagem = MensagemConexao(conexao);
    }
    Resultado fim(tamanho == -1 ? PQgetResult(conexao) : nullptr);
    if (fim && PQresultStatus(fim.get()) != PGRES_COMMAND_OK) {
        mensagem = MensagemResultado(fim.get(), conexao, FConexao.TempoLimiteAplicado());
    }
    fim.reset();
    const bool limpa = Drena(conexao);
    if (mensagem.empty() && limpa) {
        return;
    }
    FAtiva = false;
    FLinha.reset();
    if (!limpa) {
        FConexao.SetConnected(false);
    }
    throw EBancoDados(mensagem.empty() ? MensagemConexao(conexao) : mensagem);
}

// The field from `p` to `fim` of `linha`: null, or its escapes decoded in
// place (a decoded field is never longer).
TConsulta::CampoCopiado TConsulta::Decodifica(char* linha, const char* p, const char* fim) {
    CampoCopiado campo{static_cast<std::size_t>(p - linha), 0, false};
    if (fim - p == 2 && p[0] == '\\' && p[1] == 'N') {
        campo.Nulo = true;
        return campo;
    }
    char* escrita = linha + campo.Inicio;
    for (const char* q = p; q < fim;) {
        if (*q == '\\' && q + 1 < fim) {
            ++q;
            *escrita++ = Escape(q, fim);
        } else {
            *escrita++ = *q++;
        }
    }
    campo.Tamanho = static_cast<std::size_t>(escrita - (linha + campo.Inicio));
    return campo;
}

// Splits the row (tab between fields, newline at the end) into its fields.
void TConsulta::SeparaCampos(std::size_t tamanho) {
    char* const linha = FLinhaCopiada.get();
    const char* fim = linha + tamanho;
    if (fim > linha && fim[-1] == '\n') {
        --fim;
    }
    // Most rows hold no escape at all: their fields are only split.
    const bool escapes = std::memchr(linha, '\\', static_cast<std::size_t>(fim - linha)) != nullptr;
    const auto colunas = static_cast<std::size_t>(PQnfields(FLinha.get()));
    FCamposCopiados.resize(colunas);
    if (colunas == 0 && fim == linha) {
        return; // a row of a query without columns
    }
    std::size_t campos = 0;
    for (const char* p = linha;; ++campos) {
        const auto* tab =
            static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(fim - p)));
        const char* fimCampo = tab != nullptr ? tab : fim;
        if (campos < colunas) {
            FCamposCopiados[campos] =
                escapes ? Decodifica(linha, p, fimCampo)
                        : CampoCopiado{static_cast<std::size_t>(p - linha),
                                       static_cast<std::size_t>(fimCampo - p), false};
        }
        if (tab == nullptr) {
            break;
        }
        p = tab + 1;
    }
    if (campos + 1 != colunas) {
        throw EBancoDados("O banco de dados enviou uma linha com " + std::to_string(campos + 1) +
                          " colunas, e não " + std::to_string(colunas) + ".");
    }
}

std::optional<std::string_view> TConsulta::Valor(int coluna) const {
    if (FLeitura == TLeitura::Copia) {
        if (FEof || !FLinhaCopiada) {
            return std::nullopt;
        }
        const CampoCopiado& c = FCamposCopiados[static_cast<std::size_t>(coluna)];
        if (c.Nulo) {
            return std::nullopt;
        }
        return std::string_view(FLinhaCopiada.get() + c.Inicio, c.Tamanho);
    }
    if (PQntuples(FLinha.get()) == 0 || PQgetisnull(FLinha.get(), 0, coluna)) {
        return std::nullopt;
    }
    return std::string_view(PQgetvalue(FLinha.get(), 0, coluna),
                            static_cast<std::size_t>(PQgetlength(FLinha.get(), 0, coluna)));
}

void TConsulta::Descarta() {
    pg_conn* conexao = FConexao.Handle();
    if (FAtiva && !FEof && conexao != nullptr && conexao == FConexaoDaConsulta) {
        // Rows still on the way: ask the server to stop instead of reading
        // the rest of the catalogue only to throw it away.
        if (PGcancel* cancela = PQgetCancel(conexao)) {
            std::array<char, 256> erro{};
            PQcancel(cancela, erro.data(), static_cast<int>(erro.size()));
            PQfreeCancel(cancela);
        }
        if (!Drena(conexao)) {
            FConexao.SetConnected(false);
        }
    }
    FLinha.reset();
    FLinhaCopiada.reset();
    FConexaoDaConsulta = nullptr;
    FAtiva = false;
    FEof = true;
    FNoInicio = false;
}

void TConsulta::Close() {
    Descarta();
}

void TConsulta::First() {
    if (!FAtiva) {
        throw EBancoDados("A consulta não está aberta.");
    }
    if (!FNoInicio) {
        Open(FLeitura);
    }
}

void TConsulta::Next() {
    if (!FAtiva || FEof) {
        return;
    }
    FNoInicio = false;
    LeProximaLinha();
}

TCampo TConsulta::FieldByName(std::string_view nome) const {
    return Campo(Coluna(nome), nome);
}

int TConsulta::Coluna(std::string_view nome) const {
    if (!FAtiva || !FLinha) {
        throw EBancoDados("A consulta não está aberta.");
    }
    // Every row of a run has the same columns: each name is looked up once.
    for (const auto& [conhecido, coluna] : FColunas) {
        if (conhecido == nome) {
            return coluna;
        }
    }
    const std::string chave(nome);
    const int coluna = PQfnumber(FLinha.get(), chave.c_str());
    if (coluna < 0) {
        throw EBancoDados("Campo \"" + chave + "\" não encontrado.");
    }
    FColunas.emplace_back(chave, coluna);
    return coluna;
}

TCampo TConsulta::Campo(int coluna, std::string_view nome) const {
    if (!FAtiva || !FLinha) {
        throw EBancoDados("A consulta não está aberta.");
    }
    if (coluna < 0 || coluna >= PQnfields(FLinha.get())) {
        throw EBancoDados("Campo \"" + std::string(nome) + "\" não encontrado.");
    }
    return TCampo(Valor(coluna), nome);
}

} // namespace loja
