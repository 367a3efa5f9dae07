// A small RAII layer over libpq: a connection with the settings the store
// keeps in "arquivo.ini", and a forward-only query with named parameters and
// fields read by column name. Rows are streamed one at a time, so a large
// catalogue never sits in memory twice.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace loja {

// A database error; the message is the server's (or libpq's) own text.
class EBancoDados : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TConexao {
public:
    TConexao();
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    std::string Server;
    int Port = 5432;
    std::string Username = "postgres";
    std::string Password;
    std::string Database;
    // Seconds to wait for the server before giving up, so that a wrong host
    // does not freeze the window for minutes.
    int TempoLimiteConexao = 10;
    // Seconds a statement may run, waits for locks included, before the
    // server cancels it: a table locked by another transaction gives a clear
    // error instead of a wait without end. 0: no limit.
    int TempoLimiteConsulta = 60;

    bool Connected() const { return FConexao != nullptr; }
    // true connects with the settings above (EBancoDados on failure); false
    // closes the connection. Setting the current state again does nothing.
    void SetConnected(bool valor);

    pg_conn* Handle() const { return FConexao.get(); }
    // The statement limit the open connection was made with.
    int TempoLimiteAplicado() const { return FTempoLimiteAplicado; }

private:
    struct LiberaConexao {
        void operator()(pg_conn* c) const;
    };
    std::unique_ptr<pg_conn, LiberaConexao> FConexao;
    int FTempoLimiteAplicado = 0;
};

// A parameter of a query: no value (SQL null) until one is set.
class TParametro {
public:
    explicit TParametro(std::string nome) : FNome(std::move(nome)) {}
    const std::string& Nome() const { return FNome; }
    void SetAsBoolean(bool valor) { FValor = valor ? "true" : "false"; }
    void Clear() { FValor.reset(); }
    const std::optional<std::string>& Valor() const { return FValor; }

private:
    std::string FNome;
    std::optional<std::string> FValor;
};

struct LiberaResultado {
    void operator()(pg_result* r) const;
};
using Resultado = std::unique_ptr<pg_result, LiberaResultado>;

// One column of the current row. A null reads as 0 or as the empty text.
class TCampo {
public:
    // `valor` empty: SQL null.
    TCampo(std::optional<std::string_view> valor, std::string_view nome)
        : FValor(valor), FNome(nome) {}
    bool IsNull() const { return !FValor; }
    // EBancoDados when the text is not an integer or does not fit 32 bits.
    std::int32_t AsInteger() const;
    std::int64_t AsLargeInt() const;
    std::string AsString() const;
    double AsFloat() const;
    // The text with no copy, valid until the query moves.
    std::string_view Texto() const { return FValor.value_or(std::string_view()); }

private:
    std::optional<std::string_view> FValor;
    std::string_view FNome;
};

class TConsulta {
public:
    explicit TConsulta(TConexao& conexao);
    ~TConsulta();
    TConsulta(const TConsulta&) = delete;
    TConsulta& operator=(const TConsulta&) = delete;

    // The text, one entry per line; ":nome" marks a parameter.
    std::vector<std::string> SQL;

    TParametro& ParamByName(std::string_view nome);

    // How the rows come from the server. PorLinha: one result per row, for
    // any statement. Copia: the rows of a SELECT as one stream of text, read
    // forward, many times cheaper per row (a large export).
    enum class TLeitura { PorLinha, Copia };

    bool Active() const { return FAtiva; }
    void Open(TLeitura leitura = TLeitura::PorLinha);
    void Close();
    // Back to the first row; re-runs the query when the cursor has moved.
    void First();
    void Next();
    bool Eof() const { return FEof; }
    // EBancoDados when the query has no column of that name.
    TCampo FieldByName(std::string_view nome) const;
    // The same in two steps, for a reader of many rows: the column of a name
    // (the same in every row of a run), then its field in the current row.
    int Coluna(std::string_view nome) const;
    TCampo Campo(int coluna, std::string_view nome) const;

    // The text sent to the server: lines joined, parameters as $1, $2...
    std::string TextoServidor() const;

private:
    struct LiberaMemoria {
        void operator()(char* p) const;
    };
    // A field of the current copied row, within FLinhaCopiada.
    struct CampoCopiado {
        std::size_t Inicio = 0;
        std::size_t Tamanho = 0;
        bool Nulo = false;
    };

    void AtualizaParametros();
    template <typename F> std::string TextoCom(F&& parametro) const;
    std::string TextoComLiterais(pg_conn* conexao) const;
    void Executa();
    void ExecutaCopia(pg_conn* conexao, const std::vector<const char*>& valores);
    void LeProximaLinha();
    void LeProximaCopia();
    void SeparaCampos(std::size_t tamanho);
    static CampoCopiado Decodifica(char* linha, const char* p, const char* fim);
    std::optional<std::string_view> Valor(int coluna) const;
    void Descarta();

    TConexao& FConexao;
    // The connection the open query runs on; the settings may have made a
    // new one since.
    pg_conn* FConexaoDaConsulta = nullptr;
    std::vector<std::unique_ptr<TParametro>> FParametros;
    TLeitura FLeitura = TLeitura::PorLinha;
    // By row: the current row's result (at the end, the last result, for its
    // column names). By copy: the described statement, for the names.
    Resultado FLinha;
    std::unique_ptr<char, LiberaMemoria> FLinhaCopiada;
    std::vector<CampoCopiado> FCamposCopiados;
    // The column of each name looked up in the current run.
    mutable std::vector<std::pair<std::string, int>> FColunas;
    bool FAtiva = false;
    bool FEof = true;
    bool FNoInicio = false;
};

} // namespace loja
