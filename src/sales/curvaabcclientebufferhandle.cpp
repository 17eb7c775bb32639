/*
 * Builds a client ranking into one owned data set. Addresses are gathered first, then the ranking
 * query chosen by tipoData is applied to the set and opened. The totals are summed, and a second
 * pass writes each row's town, state and percentage share. The set holds rows only after Carrega,
 * and the kept dates are those of the last load.
 */
#include "curvaabcclientebufferhandle.h"

#include "clifordao.h"
#include "crecdao.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "sqlcomando.h"

#include <QHash>
#include <QPair>

TCurvaABCClienteBufferHandle::TCurvaABCClienteBufferHandle()
    : m_dados(std::make_unique<TKxDataSet>())
{
}

TCurvaABCClienteBufferHandle::~TCurvaABCClienteBufferHandle() = default;

TKxField* TCurvaABCClienteBufferHandle::Campo(const QString& nome) const
{
    return m_dados->FieldByName(nome);
}

void TCurvaABCClienteBufferHandle::Carrega(int empresa, int maximo, const QDate& dataInicial, const QDate& dataFinal,
                                           int tipoData, bool carregaEndereco)
{
    // Every client's first delivery address, read once before the ranking.
    QHash<qint64, QPair<QString, QString>> enderecos;
    if (carregaEndereco) {
        std::unique_ptr<TKxDataSet> lista = TCliForDAO::SqlEnderecos(0, true).CriaQuery();
        lista->Open();
        for (lista->First(); !lista->Eof(); lista->Next()) {
            const qint64 cliente = lista->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
            // Only the first row seen for each client is kept, so the address query's row order
            // decides which address a client gets.
            if (!enderecos.contains(cliente))
                enderecos.insert(cliente, {lista->FieldByName(QStringLiteral("MUNICIPIO"))->AsString(),
                                           lista->FieldByName(QStringLiteral("FK_UF"))->AsString()});
        }
    }

    TSqlComando comando;
    // Case 1 and the default run the same query and differ only in the date column name they pass.
    switch (tipoData) {
    case 1:
        comando = TCRecDAO::SqlRankingEmitidos(empresa, maximo, QStringLiteral("Emissão"), dataInicial, dataFinal);
        break;
    case 2:
        comando = TCRecDAO::SqlRankingRecebidos(empresa, maximo, dataInicial, dataFinal);
        break;
    default:
        comando = TCRecDAO::SqlRankingEmitidos(empresa, maximo, QStringLiteral("Previsão"), dataInicial, dataFinal);
        break;
    }
    // Closing first lets the new SQL take effect on a set still open from an earlier load.
    m_dados->Close();
    comando.AplicaEm(m_dados.get());
    m_dados->Open();
    m_dados->SetIndexFields(QStringLiteral("TOTALRECEBIDO"));

    TKxField* total = m_dados->FieldByName(QStringLiteral("TOTALRECEBIDO"));
    // The sum is taken over the listed rows only. Because the totals are negated the sum is
    // negative too, and the signs cancel in the share: a total of -30 against a sum of -120 gives
    // -30 / -120 * 100 = 25.00.
    TKxDecimal soma;
    for (m_dados->First(); !m_dados->Eof(); m_dados->Next())
        soma += total->AsBCD();

    // Shares of the listed clients only; with nothing to share every row gets 0.
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    for (m_dados->First(); !m_dados->Eof(); m_dados->Next()) {
        m_dados->Edit();
        if (carregaEndereco) {
            const auto endereco = enderecos.constFind(m_dados->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt());
            // A client with no address found keeps whatever the ranking query gave for MUNICIPIO
            // and ESTADO.
            if (endereco != enderecos.constEnd()) {
                m_dados->FieldByName(QStringLiteral("MUNICIPIO"))->SetAsString(endereco->first.left(30));
                m_dados->FieldByName(QStringLiteral("ESTADO"))->SetAsString(endereco->second.left(2));
            }
        }
        // The share is rounded to the two decimals of the mask, and a zero sum never reaches the
        // division.
        m_dados->FieldByName(QStringLiteral("PERCENTUAL"))
            ->SetAsBCD(soma.IsZero() ? TKxDecimal() : RoundByMask(QStringLiteral("000.00"), total->AsBCD() / soma * cem));
        m_dados->Post();
    }
    // Leaves the cursor on the first row, the largest by the index, for whoever reads the set
    // next.
    m_dados->First();
    m_dataInicial = dataInicial;
    m_dataFinal = dataFinal;
}
