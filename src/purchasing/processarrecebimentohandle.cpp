#include "processarrecebimentohandle.h"

#include "notaentrada.h"
#include "notaentradadao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"

const QString TProcessarRecebimentoHandle::MsgSemNota = QString::fromUtf8("-Nenhuma nota selecionada.");

TProcessarRecebimentoHandle::TProcessarRecebimentoHandle() : m_notas(std::make_unique<TKxDataSet>())
{
    m_notas->SetConnection(GetDefaultConnection());
}

TProcessarRecebimentoHandle::~TProcessarRecebimentoHandle() = default;

TProcessarRecebimentoHandle::TRecebimento& TProcessarRecebimentoHandle::Recebimento()
{
    static TRecebimento recebimento;
    return recebimento;
}

void TProcessarRecebimentoHandle::CarregaNotas(int empresa, int tipo, const QDate& data)
{
    m_notas->Close();
    TNotaEntradaDAO::SqlNotasAProcessar(empresa, tipo, data).AplicaEm(m_notas.get());
    m_notas->Open();
}

void TProcessarRecebimentoHandle::LigaNotas(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_notas.get());
}

qint64 TProcessarRecebimentoHandle::NotaAtual() const
{
    if (!m_notas->Active() || m_notas->IsEmpty())
        return 0;
    return m_notas->FieldByName(QStringLiteral("pk_pedidoNota"))->AsLargeInt();
}

void TProcessarRecebimentoHandle::ProcessaRecebimento(qint64 chave, int tipo)
{
    if (chave <= 0)
        throw EKxError(MsgSemNota);
    TNotaEntrada nota;
    if (!nota.LoadByPk(chave) || nota.IsEmpty())
        throw EKxError(MsgSemNota);
    if (!Recebimento())
        throw EKxError(QString::fromUtf8("-O recebimento de notas não está disponível."));
    Recebimento()(nota, tipo);
}
