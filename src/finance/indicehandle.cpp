#include "indicehandle.h"

#include "indice.h"
#include "indicedao.h"
#include "itempedidonota.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "pedidonota.h"

namespace indicehandle {

// The index's value on that very day; 0 when there is none.
TKxDecimal ValorNoDia(const QString& codigo, const QDate& data)
{
    if (codigo.trimmed().isEmpty() || !data.isValid())
        return {};
    auto valores = TIndiceDAO::GetValoresPeriodo(codigo, data, data);
    if (valores->IsEmpty() || valores->FieldByName(QStringLiteral("VALOR"))->IsNull())
        return {};
    return valores->FieldByName(QStringLiteral("VALOR"))->AsBCD();
}

double QuatroCasas(double valor)
{
    return TKxDecimal::FromDouble(valor, 4).ToDouble();
}

} // namespace indicehandle

TIndiceHandle::TIndiceHandle()
    : m_tabela(std::make_unique<TKxDataSet>())
{
    m_tabela->Name = QStringLiteral("IndiceMensal");
    QVector<TKxFieldDef>& defs = m_tabela->FieldDefs();
    defs.clear();
    auto campo = [&defs](const QString& nome, TFieldType tipo, int tamanho) {
        TKxFieldDef def;
        def.Name = nome;
        def.DataType = tipo;
        def.Size = tamanho;
        defs.append(def);
    };
    campo(QStringLiteral("Indice"), ftString, 5);
    campo(QStringLiteral("Periodo"), ftString, 7);
    campo(QStringLiteral("Valor"), ftFloat, 0);
    campo(QStringLiteral("Acumulado"), ftFloat, 0);
    m_tabela->CreateDataSet();
}

TIndiceHandle::~TIndiceHandle() = default;

void TIndiceHandle::SetDataSource(TKxDataSource* fonte)
{
    if (fonte)
        fonte->SetDataSet(m_tabela.get());
}

void TIndiceHandle::CarregaValores(const QString& indice, const QDate& dataIni, const QDate& dataFim)
{
    using namespace indicehandle;
    auto meses = TIndiceDAO::GetValoresMensais(indice, true, dataIni, dataFim);
    TKxField* periodo = meses->FieldByName(QStringLiteral("PERIODO"));
    TKxField* valor = meses->FieldByName(QStringLiteral("VALOR"));
    // The months come in order: each one's accumulation is the product of the
    // factors of the months up to it.
    double acumulado = 100;
    for (meses->First(); !meses->Eof(); meses->Next()) {
        const QString anoMes = periodo->AsString();  // "yyyy/mm"
        const double valorMes = valor->IsNull() ? 0 : valor->AsFloat();
        acumulado *= 1 + valorMes / 100;
        m_tabela->Append();
        m_tabela->FieldByName(QStringLiteral("Indice"))->SetAsString(indice);
        m_tabela->FieldByName(QStringLiteral("Periodo"))->SetAsString(anoMes.mid(5, 2) + QLatin1Char('/') + anoMes.left(4));
        m_tabela->FieldByName(QStringLiteral("Valor"))->SetAsFloat(QuatroCasas(valorMes));
        m_tabela->FieldByName(QStringLiteral("Acumulado"))->SetAsFloat(QuatroCasas(acumulado - 100));
        m_tabela->Post();
    }
}

void TIndiceHandle::ConverteIndice(TItemPedidoNota* itensNota, TPedidoNota* nota, int itemKey, const QDate& data,
                                   TIndice* indice)
{
    if (!indice || !indice->Active() || indice->IsEmpty())
        return;
    const TKxDecimal valor =
        indicehandle::ValorNoDia(indice->GetFieldAsString(TIndice::pk_indice), data);
    if (!(valor > TKxDecimal()))
        return;

    if (itensNota && itensNota->LocatePK(itemKey)) {
        const TKxDecimal descontoUnitario = itensNota->GetDescontoUnitario();
        itensNota->SetFieldDecimal(TItemPedidoNota::vlrUnitario,
                                   itensNota->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario) * valor);
        if (!descontoUnitario.IsZero())
            itensNota->SetDescontoUnitario(descontoUnitario * valor);
        itensNota->CalculaTotaisItem();
    }

    if (nota) {
        // Both values are read before either percentage moves.
        const TKxDecimal desconto = nota->GetValorDesconto();
        const TKxDecimal encargo = nota->GetValorEncargoFinan();
        if (!desconto.IsZero())
            nota->SetValorDesconto(desconto * valor);
        if (!encargo.IsZero())
            nota->SetValorEncargoFinan(encargo * valor);
        for (const int coluna : {int(TPedidoNota::vlrFrete), int(TPedidoNota::vlrOutrasDesp),
                                 int(TPedidoNota::vlrSeguro)})
            nota->SetFieldMoney(coluna, nota->GetFieldAsDecimal(coluna) * valor);
    }
}
