/*
 * Runs the period query of electronic-note records into a dataset it owns, and releases records
 * for resending. Set Empresa, DataInicial and DataFinal before calling Consulta, which reads them
 * on every run; GetConsulta keeps returning the same dataset across runs.
 */
#include "nfeeletronicaconsultahandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "notaeletronica.h"

TNFEEletronicaConsultaHandle::TNFEEletronicaConsultaHandle()
    : m_consulta(std::make_unique<TKxDataSet>())
{
}

TNFEEletronicaConsultaHandle::~TNFEEletronicaConsultaHandle() = default;

void TNFEEletronicaConsultaHandle::Consulta()
{
    // Closed first so the new statement and parameters are applied before the set reopens.
    m_consulta->Close();
    TNFEEletronicaConsultaDAO::SqlNotaEletronica(Empresa, QString(), QString(), DataInicial, DataFinal)
        .AplicaEm(m_consulta.get());
    m_consulta->SetIndexFields(QStringLiteral("numero"));
    m_consulta->Open();
}

int TNFEEletronicaConsultaHandle::LiberaReenvio(const QList<int>& notasEletronicas)
{
    int liberadas = 0;
    TKxTransacao transacao(GetDefaultConnection());
    TNotaEletronica nota;
    for (int pk : notasEletronicas) {
        // A key that fails to load, or loads no record, is skipped and is not counted.
        if (!nota.LoadByPk(pk) || nota.IsEmpty())
            continue;
        nota.Edit();
        nota.SetFieldNull(TNotaEletronica::dttransmissao);
        nota.SetFieldNull(TNotaEletronica::hrtransmissao);
        nota.Post();
        nota.ApplyUpdates(0);
        ++liberadas;
    }
    // The commit comes only after the loop, so every release lands together.
    transacao.Commit();
    return liberadas;
}
