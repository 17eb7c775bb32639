#include "excelfluxo.h"

#include "fluxoapropriacaohandle.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxfield.h"

namespace excelfluxo {

QString Campo(TKxClientDataSet* ds, const char* nome)
{
    TKxField* f = ds->FindField(QLatin1String(nome));
    return f && !f->IsNull() ? f->AsString() : QString();
}

} // namespace excelfluxo

void TExcelFluxo::Inicializa()
{
    TExcelDataSetHandle::Inicializa();
    SetCaption(QStringLiteral("Fluxo de Caixa Sintético por Apropriação"));
    // Whether a rated closing row is there decides where the last label goes.
    m_temLinhaJ = false;
    TKxClientDataSet* ds = DataSet();
    for (ds->First(); !ds->Eof() && !m_temLinhaJ; ds->Next())
        m_temLinhaJ = excelfluxo::Campo(ds, "tipo") == QLatin1String("J");
}

void TExcelFluxo::AfterCell()
{
    TKxClientDataSet* ds = DataSet();
    const QString tipo = excelfluxo::Campo(ds, "tipo");
    static const QStringList resumo{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("F"),
                                    QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K")};
    if (resumo.contains(tipo)) {
        m_celula->GetFont().SetBold(true);
        m_celula->GetBorder().GetTop().SetWeight(1);
        m_celula->GetBorder().GetBottom().SetWeight(1);
        if (m_coluna == ColunaInicial)
            m_celula->GetFont().SetSize(9);
    }
    if (excelfluxo::Campo(ds, "codigo").isEmpty())
        m_celula->GetFont().SetBold(true);
}

void TExcelFluxo::Rotulo(const QString& texto)
{
    ++m_linha;
    m_celula = &Cells(m_linha, ColunaInicial);
    m_celula->SetValue(texto);
    m_celula->GetFont().SetName(NomeFonte);
    m_celula->GetFont().SetSize(TamanhoFonte);
    m_celula->GetFont().SetBold(true);
    m_celula->SetAlignment(0);
}

void TExcelFluxo::AfterRow()
{
    const QString tipo = excelfluxo::Campo(DataSet(), "tipo");
    if (tipo == QLatin1String("A"))
        Rotulo(QStringLiteral("Entradas"));
    else if (tipo == QLatin1String("C"))
        Rotulo(QStringLiteral("Saidas"));
    else if (tipo == QLatin1String("F"))
        Rotulo(QStringLiteral("Não Operacional"));
    else if ((tipo == QLatin1String("I") && !m_temLinhaJ) || tipo == QLatin1String("J"))
        Rotulo(QStringLiteral("Operacional (+) Não Operacional"));
}

void TExcelFluxo::AfterExport()
{
    m_celula = &Cells(2, 2);
    m_celula->SetValue(QString());
    m_celula->SetColumnWidth(30);
}

void ExportaExcel(const TFluxoApropriacaoHandle& handle, const QString& titulo, const QStringList& linhas,
                  const QString& arquivo)
{
    TExcelFluxo excel;
    if (handle.SuprimirCentavos())
        excel.FormatoNumero = QStringLiteral("#.##0_);(#.##0)");
    excel.SetArquivo(arquivo);
    excel.Exporta(handle.GetDados(), titulo, &linhas);
}
