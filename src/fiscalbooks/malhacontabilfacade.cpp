#include "malhacontabilfacade.h"

#include "kxdataset.h"
#include "kxmessagesink.h"
#include "malhacontabildao.h"
#include "malhacontabilhandle.h"

#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<TKxDataSet> Abre(const QString& sql, bool chavesNovas)
{
    std::unique_ptr<TKxDataSet> consulta(TKxDataSet::CreateQuery(sql));
    consulta->SetRefreshCache(chavesNovas);
    consulta->Open();
    return consulta;
}

void Confirma(const QString& fileName, const QString& feito)
{
    CaixaMensagem(QStringLiteral("O Arquivo ") + QFileInfo(fileName).absoluteFilePath() +
                      QStringLiteral(" com a Malha Contábil foi ") + feito + QStringLiteral(" corretamente!"),
                  QStringLiteral("Lista de Apropriações Financeiras"), 0, MB_OK);
}

}  // namespace

void TMalhaContabilFacade::SalvarMalha(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    auto malha = Abre(TMalhaContabilDAO::SqlMalhaContabil(), false);
    auto aprop = Abre(TMalhaContabilDAO::SqlMalhaAprop(), false);
    auto config = Abre(TMalhaContabilDAO::SqlMalhaConfigAprop(), false);
    auto formula = Abre(TMalhaContabilDAO::SqlFormulaValor(), false);
    TMalhaContabilHandle::SalvaMalha(malha.get(), aprop.get(), config.get(), formula.get(), fileName);
    Confirma(fileName, QStringLiteral("salvo"));
}

void TMalhaContabilFacade::AbrirMalha(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    auto malha = Abre(TMalhaContabilDAO::SqlMalhaContabilVazia(), true);
    auto aprop = Abre(TMalhaContabilDAO::SqlMalhaApropVazia(), true);
    auto config = Abre(TMalhaContabilDAO::SqlMalhaConfigApropVazia(), true);
    auto formula = Abre(TMalhaContabilDAO::SqlFormulaValorVazia(), false);
    TMalhaContabilHandle::CarregaMalha(malha.get(), aprop.get(), config.get(), formula.get(), fileName);
    Confirma(fileName, QStringLiteral("carregado"));
}
