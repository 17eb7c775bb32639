#include "qrelfluxo.h"

#include "frmvisualizarelatorio.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxfield.h"
#include "kxrounding.h"

#include <QApplication>

namespace qrelfluxo {

const QString kMascara = QStringLiteral("###,###,##0.00");

QString Valor(double valor)
{
    return FormatByMask(kMascara, valor);
}

double Numero(const TKxClientDataSet* ds, const QString& campo)
{
    const TKxField* f = ds->FieldByName(campo);
    return f->IsNull() ? 0.0 : f->AsFloat();
}

QColor Cinza()
{
    return QColor(235, 235, 235);
}

QString Descricao(const QString& tabela, const QString& chave, const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return QString();
    const QVariant achado = KxLocateInfo(GetDefaultConnection(), tabela, {chave}, {valor}, {QStringLiteral("DESCRICAO")});
    return achado.isValid() && !achado.isNull() ? achado.toList().value(0).toString() : QString();
}

} // namespace qrelfluxo

std::function<void(const TRelatorioDocumento&, bool)> TQRelFluxo::Saida = [](const TRelatorioDocumento& documento,
                                                                              bool printDirectly) {
    if (printDirectly) {
        TFrmVisualizaRelatorio::ImprimeComDialogo(documento, QApplication::activeWindow());
        return;
    }
    auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
    tela->setWindowFlag(Qt::Window);
    tela->setWindowModality(Qt::ApplicationModal);
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela->setWindowTitle(documento.Titulo);
    tela->SetDocumento(documento);
    tela->show();
};

TQRelFluxo::TQRelFluxo(const QString& nome, const QString& titulo, const QString& tipo,
                       QPageLayout::Orientation orientacao)
    : m_relatorio(nome)
{
    m_relatorio.Titulo = titulo;
    m_pagina = m_relatorio.AdicionaPagina(nome);
    m_pagina->Orientacao = orientacao;
    const double largura = Largura();

    // Heading: the companies' memo may grow the band; the accounts come in a
    // band of their own below it, so that neither runs over the other.
    m_cabecalho = m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("cabecalho"), 22);
    TRelatorioControle* titulo1 = m_cabecalho->Texto(QStringLiteral("QRLabel1"), QRectF(0, 0, largura, 6),
                                                     QStringLiteral("F L U X O    D E   C A I X A"), Qt::AlignCenter);
    titulo1->Fonte.setPointSizeF(12);
    titulo1->Fonte.setBold(true);
    TRelatorioControle* titulo2 =
        m_cabecalho->Texto(QStringLiteral("QRLabel2"), QRectF(0, 6, largura, 5), tipo, Qt::AlignCenter);
    titulo2->Fonte.setPointSizeF(10);
    titulo2->Fonte.setBold(true);
    const double direita = largura - 60;
    TRelatorioControle* emissao = m_cabecalho->Texto(QStringLiteral("qrsEmissao"), QRectF(direita, 12, 60, 4),
                                                     QStringLiteral("Emissão: "));
    emissao->Sistema = TRelatorioSistema::DataHoraImpressao;
    m_cabecalho->Texto(QStringLiteral("qrlPeriodo"), QRectF(direita, 16, 60, 4), QStringLiteral("Período: "));
    TRelatorioControle* folha =
        m_cabecalho->Texto(QStringLiteral("qrsFolha"), QRectF(direita, 20, 60, 4), QStringLiteral("Folha "),
                           Qt::AlignRight | Qt::AlignVCenter);
    folha->Sistema = TRelatorioSistema::NumeroFolha;
    m_cabecalho->Texto(QStringLiteral("lblEmpresa"), QRectF(0, 12, 22, 4), QStringLiteral("Empresa: "));
    m_cabecalho->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("qrmEmpresas"),
                          QRectF(22, 12, direita - 24, 4));

    TRelatorioBanda* contas =
        m_pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("cabecalhoContas"), 5);
    contas->Texto(QStringLiteral("lblContaCorrente"), QRectF(0, 0, 22, 4), QStringLiteral("Conta Corrente:"));
    contas->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("qrmContas"), QRectF(22, 0, largura - 22, 4));
}

TQRelFluxo::~TQRelFluxo() = default;

double TQRelFluxo::Largura() const
{
    return m_pagina->TamanhoMm().width() - m_pagina->Margens.left() - m_pagina->Margens.right();
}

TRelatorioControle* TQRelFluxo::Controle(const QString& nome) const
{
    return m_pagina->Controle(nome);
}

TRelatorioControle* TQRelFluxo::QRLabel2() const
{
    return Controle(QStringLiteral("QRLabel2"));
}

void TQRelFluxo::EscreveCabecalho()
{
    Controle(QStringLiteral("lblEmpresa"))->Texto = TextoEmpresas.isEmpty() ? QString() : QStringLiteral("Empresa: ");
    Controle(QStringLiteral("lblContaCorrente"))->Texto =
        TextoContas.isEmpty() ? QString() : QStringLiteral("Conta Corrente:");
    Controle(QStringLiteral("qrmEmpresas"))->Texto = TextoEmpresas;
    Controle(QStringLiteral("qrmContas"))->Texto = TextoContas;
    Controle(QStringLiteral("qrlPeriodo"))->Texto = QStringLiteral("Período: ") + TextoPeriodo;
}

void TQRelFluxo::Mostra(bool printDirectly)
{
    const TRelatorioDocumento documento = Gera();
    if (Saida)
        Saida(documento, printDirectly);
}

void TQRelFluxo::CopiaDados(TKxClientDataSet* origem, TKxClientDataSet* destino)
{
    destino->Close();
    destino->FieldDefs() = origem->FieldDefs();
    destino->CreateDataSet();
    if (!origem->Active())
        return;
    const int campos = origem->FieldCount();
    const TKxBookmark marca = origem->GetBookmark();
    origem->DisableControls();
    destino->DisableControls();
    for (origem->First(); !origem->Eof(); origem->Next()) {
        destino->Append();
        for (int i = 0; i < campos; ++i)
            destino->Fields(i)->SetValue(origem->Fields(i)->Value());
        destino->Post();
    }
    if (marca > 0 && origem->BookmarkValid(marca))
        origem->GotoBookmark(marca);
    origem->EnableControls();
    destino->EnableControls();
    destino->First();
}
