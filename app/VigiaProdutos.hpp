// What the always-current export needs from the database: a cheap digest of
// the product query's rows, a snapshot that the digest and the export share,
// and notifications on a channel.
#pragma once

#include "app/UDM1.hpp"

#include <cstdint>
#include <string>

namespace loja {

// The rows of the product query in one value, as far as an export reads
// them: their count, and the sum of a 64-bit hash of each row's text made of
// the columns the export reads. The sum is exact and ignores the order in
// which the server returns the rows. Rows that read alike give equal values;
// any other change moves the sum unless the hashes of the rows it takes away
// and of those it brings add up to the same number, a chance of about one in
// 2^64, with no kind of change (a swap of values between rows, a duplicate
// row) that cancels out by itself.
struct TResumoProdutos {
    std::int64_t Linhas = -1; // -1: nothing read yet
    std::string Soma;
    bool operator==(const TResumoProdutos&) const = default;
};

// One aggregate query over the product query's own text (same FROM and
// WHERE, the future-price choice as its parameter): the server scans and
// joins once, and sends one row instead of the catalogue.
TResumoProdutos ResumoProdutos(TDM1& dm, bool precoFuturo);

// A read-only REPEATABLE READ transaction, so that the digest and the rows of
// the export that follows describe one and the same state of the tables: a
// change committed in between cannot be exported under the older digest.
// Rolled back unless confirmed.
class TInstantaneo {
public:
    // Connects when needed; a connection the server dropped (a restart) is
    // made anew once. EBancoDados when the server cannot be reached.
    explicit TInstantaneo(TConexao& conexao);
    ~TInstantaneo();
    TInstantaneo(const TInstantaneo&) = delete;
    TInstantaneo& operator=(const TInstantaneo&) = delete;

    // Commits. EBancoDados when the connection was lost or replaced in the
    // meantime, so that what was read cannot be trusted to be one snapshot.
    void Confirma();

private:
    TConexao& FConexao;
    const void* FConexaoInicio = nullptr;
    int FProcessoServidor = 0;
    bool FAberta = false;
};

// True when the connection is closed or broken: the server cannot be reached,
// as opposed to an error it reported.
bool ConexaoPerdida(const TConexao& conexao);

// LISTEN on one channel of the connection, kept across reconnections.
class TEscuta {
public:
    TEscuta(TConexao& conexao, std::string canal);

    // Listens on the current connection when it is not the one that listened
    // last (connects when needed). Returns true when it had to: notifications
    // sent meanwhile may be lost, so the caller checks at once.
    bool Garante();
    // The socket to wait on; -1 while not connected.
    int Socket() const;
    // Takes in what the server sent. True when a notification arrived (also
    // any that came in with the results of other queries). When the
    // connection is lost it is closed, and the answer is true: the caller's
    // check then finds out what is wrong.
    bool Consome();

private:
    TConexao& FConexao;
    std::string FCanal;
    const void* FConexaoEscuta = nullptr;
    int FProcessoServidor = 0;
};

} // namespace loja
