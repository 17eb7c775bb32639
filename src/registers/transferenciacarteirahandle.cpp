/*
 * Moves the chosen seller-client links of Vinculos to the seller of a destination user inside one
 * transaction. Transferir resolves the destination seller, opens that seller's links and an empty
 * view of the transfer log, and walks Vinculos appending a new link and a log row for each moved
 * party. Only after the walk does it apply both datasets, end each left link the day before the
 * server date, and commit. The counters are reset at each call and read afterwards through
 * Transferidos and Ignorados.
 */
#include "transferenciacarteirahandle.h"

#include "clientedao.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "selecionarvendedordao.h"
#include "sqlcomando.h"

#include <QSet>
#include <QVector>

#include <memory>

const QString TTransferenciaCarteiraHandle::MensagemSemVendedor =
    QStringLiteral("-O Cooperador Destino não possui Vendedor cadastrado.");

namespace transferenciacarteira {

std::unique_ptr<TKxDataSet> Abre(const TSqlComando& comando, TKxConnection* conexao)
{
    // Created with empty text; the SQL and parameters come from the command through AplicaEm, on
    // the given connection.
    std::unique_ptr<TKxDataSet> dados(TKxDataSet::CreateQuery(QString()));
    dados->SetConnection(conexao);
    comando.AplicaEm(dados.get());
    dados->SetRefreshCache(true);
    dados->Open();
    return dados;
}

} // namespace transferenciacarteira

TTransferenciaCarteiraHandle::TTransferenciaCarteiraHandle(TKxConnection* conexao)
    : m_conexao(conexao ? conexao : TKxConnection::GetDefault())
{
}

qint64 TTransferenciaCarteiraHandle::VendedorDoCooperador(qint64 cooperador)
{
    const QVariant valor = TClienteDAO::SqlVendedoresCooperador(cooperador).PrimeiroValor();
    // An empty result and a null column both give 0, which Transferir takes as no seller.
    return valor.isValid() && !valor.isNull() ? valor.toLongLong() : 0;
}

void TTransferenciaCarteiraHandle::Transferir(qint64 cooperadorDestino)
{
    using transferenciacarteira::Abre;
    m_transferidos = 0;
    m_ignorados = 0;
    const qint64 destino = VendedorDoCooperador(cooperadorDestino);
    if (destino == 0)
        throw EKxError(MensagemSemVendedor);
    // With nothing chosen it returns after the counters are reset and before any transaction is
    // opened.
    if (!Vinculos || !Vinculos->Active() || Vinculos->IsEmpty())
        return;

    // One server date serves the whole move: the start of the new links, the log date, and, less
    // one day, the end of the old ones.
    const QDate hoje = m_conexao->DATE();
    TKxWaitGuard espera(QStringLiteral("Associando Clientes/Pré-Clientes ao Cooperador Destino"),
                        Vinculos->RecordCount());
    TKxTransacao transacao(m_conexao);
    std::unique_ptr<TKxDataSet> vinculosDestino = Abre(TSelecionarVendedorDAO::SqlClientesVendedor(destino), m_conexao);
    std::unique_ptr<TKxDataSet> log = Abre(TSelecionarVendedorDAO::SqlTransferenciasCarteira(), m_conexao);
    // Only to append: no row of the log is read.
    log->Close();
    // A key that is never null matches no row, so the dataset opens with its columns and nothing
    // to load.
    log->SetCommandText(QStringLiteral("SELECT * FROM alltransferenciacarteira WHERE pk_transferenciacarteira IS NULL"));
    log->Open();

    QVector<qint64> encerrar;
    QSet<qint64> vistos;
    // The cursor position and the controls are put back after the walk, and the controls also when
    // it throws.
    const TKxBookmark marca = Vinculos->GetBookmark();
    Vinculos->DisableControls();
    try {
        for (Vinculos->First(); !Vinculos->Eof(); Vinculos->Next()) {
            const qint64 origem = Vinculos->FieldByName(QStringLiteral("FK_VENDEDOR"))->AsLargeInt();
            const qint64 cliFor = Vinculos->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
            const QVariant termino = Vinculos->FieldByName(QStringLiteral("DATATERMINO"))->Value();
            const qint64 chave = Vinculos->FieldByName(QStringLiteral("PK_VENDEDORCLIENTE"))->AsLargeInt();
            KxWaitStep();
            // The destination's own links, those added by this move included.
            bool jaNaCarteira = false;
            // A linear scan for each chosen link; because appended rows are scanned too, a party
            // chosen twice with an open link is moved once and ignored once.
            for (vinculosDestino->First(); !vinculosDestino->Eof(); vinculosDestino->Next()) {
                if (vinculosDestino->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt() != cliFor)
                    continue;
                TKxField* fim = vinculosDestino->FieldByName(QStringLiteral("DATATERMINO"));
                // Still held when the link has no end, or ends today or later.
                if (fim->IsNull() || hoje <= fim->AsDateTime().date()) {
                    jaNaCarteira = true;
                    break;
                }
            }
            // A link that already belongs to the destination seller counts as ignored as well.
            if (jaNaCarteira || origem == destino) {
                ++m_ignorados;
                continue;
            }
            vinculosDestino->Append();
            vinculosDestino->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(cliFor);
            vinculosDestino->FieldByName(QStringLiteral("FK_VENDEDOR"))->SetAsLargeInt(destino);
            vinculosDestino->FieldByName(QStringLiteral("DATAINICIO"))->SetValue(hoje);
            // The new link keeps the end date of the one it replaces, null when that one was open.
            vinculosDestino->FieldByName(QStringLiteral("DATATERMINO"))->SetValue(termino);
            vinculosDestino->Post();
            // A key met twice is ended only once.
            if (!vistos.contains(chave)) {
                vistos.insert(chave);
                encerrar << chave;
            }
            log->Append();
            log->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(cliFor);
            log->FieldByName(QStringLiteral("FK_VENDEDORORIGEM"))->SetAsLargeInt(origem);
            log->FieldByName(QStringLiteral("FK_VENDEDORDESTINO"))->SetAsLargeInt(destino);
            log->FieldByName(QStringLiteral("DATATRANSFERENCIA"))->SetValue(hoje);
            log->Post();
            ++m_transferidos;
        }
    } catch (...) {
        // The error passes through without reaching Commit.
        Vinculos->EnableControls();
        throw;
    }
    if (Vinculos->BookmarkValid(marca))
        Vinculos->GotoBookmark(marca);
    Vinculos->EnableControls();

    // The new links and the log rows are written only now, both on the transaction's connection.
    vinculosDestino->ApplyChanges();
    log->ApplyChanges();
    // Every link left ends the day before, each by its own key, whichever
    // seller of the origin user held it.
    for (qint64 chave : encerrar)
        kxsql::Exec(m_conexao,
                    QStringLiteral("UPDATE fatvendedorcliente SET datatermino = :DATATERMINO "
                                   "WHERE pk_vendedorcliente = :PK_VENDEDORCLIENTE"),
                    {{QStringLiteral("DATATERMINO"), hoje.addDays(-1)}, {QStringLiteral("PK_VENDEDORCLIENTE"), chave}});
    // Nothing is committed before this point, so any exception above leaves the transaction
    // uncommitted.
    transacao.Commit();
}
