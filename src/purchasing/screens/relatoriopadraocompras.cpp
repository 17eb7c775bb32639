#include "relatoriopadraocompras.h"

#include "ravereporthandle.h"
#include "relatoriobanda.h"
#include "relatoriodocumento.h"
#include "relatoriopagina.h"

#include <QFileInfo>
#include <QImageReader>

namespace relatoriopadraocompras {

namespace {

const QString kNumeroPagina = QStringLiteral("NumeroPagina");

QFont Fonte(double pontos, bool negrito = false)
{
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    return fonte;
}

} // namespace

double CabecalhoPadrao(TRelatorioBanda* cab, double largura)
{
    constexpr Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    cab->Adiciona(TRelatorioControleTipo::Figura, QStringLiteral("LogoEmpresa"), QRectF(0, 0, 30, 12));
    cab->Texto(QStringLiteral("NomeUsuario"), QRectF(largura - 90, 0, 90, 4), QString(), direita)->Fonte = Fonte(7);
    cab->Texto(kNumeroPagina, QRectF(largura - 90, 4, 90, 4), QStringLiteral("Página:"), direita)->Fonte = Fonte(7);
    cab->Texto(QStringLiteral("EmpresaDataHora"), QRectF(largura - 120, 8, 120, 4), QString(), direita)->Fonte =
        Fonte(7, true);
    return 13;
}

TRelatorioBanda* RodapePadrao(TRelatorioPagina* pagina, double largura, const QString& legenda)
{
    TRelatorioBanda* rod = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapePagina, QStringLiteral("Rod"), 6);
    rod->Linha(QStringLiteral("linhaRod"), QRectF(0, 0.5, largura, 0));
    rod->Texto(QStringLiteral("NomeSistema"), QRectF(0, 1, largura - 60, 4), QString())->Fonte = Fonte(6.5);
    if (!legenda.isEmpty())
        rod->Texto(QStringLiteral("Legenda"), QRectF(largura - 60, 1, 60, 4), legenda,
                   Qt::AlignRight | Qt::AlignVCenter)
            ->Fonte = Fonte(6.5);
    return rod;
}

void PreenchePadrao(TRelatorioProjeto* projeto, const QString& visao)
{
    QString logo;
    TRaveReportHandle::LogotipoEmpresa(logo);
    logo = logo.trimmed();
    if (!logo.isEmpty() && (!QFileInfo(logo).isFile() || !QImageReader(logo).canRead()))
        logo.clear();
    TRaveReportHandle::PrepareReport(projeto, visao, true, logo);
}

void NumeraPaginas(TRelatorioDocumento& documento)
{
    const int total = documento.FolhaCount();
    for (int i = 0; i < total; ++i)
        for (TRelatorioItem& item : documento.Folhas[i].Itens)
            if (item.Nome == kNumeroPagina)
                item.Texto = QStringLiteral("Página: %1/%2").arg(i + 1).arg(total);
}

} // namespace relatoriopadraocompras
