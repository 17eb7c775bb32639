#include "retornowizard.h"

#include "frmresumocnabretorno.h"

#include "config.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxrtfview.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace retornowizard {

TPaginaArquivo MontaPaginaArquivo(QWidget* pagina, const QString& tituloPerfil, const QString& nomePerfil)
{
    TPaginaArquivo p;
    auto* v0 = new QVBoxLayout(pagina);
    auto* grpPerfil = new QGroupBox(tituloPerfil, pagina);
    auto* gp = new QVBoxLayout(grpPerfil);
    p.Perfil = new QComboBox(grpPerfil);
    p.Perfil->setObjectName(nomePerfil);
    gp->addWidget(new QLabel(QStringLiteral("Perfil"), grpPerfil));
    gp->addWidget(p.Perfil);
    v0->addWidget(grpPerfil);
    auto* grpArquivo = new QGroupBox(QStringLiteral(" Arquivo  "), pagina);
    auto* ga = new QGridLayout(grpArquivo);
    p.Arquivo = new QLineEdit(grpArquivo);
    p.Arquivo->setObjectName(QStringLiteral("kxArquivo"));
    p.BtnArquivo = new QPushButton(QStringLiteral("..."), grpArquivo);
    p.BtnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    ga->addWidget(new QLabel(QStringLiteral(" Arquivo e Pasta "), grpArquivo), 0, 0, 1, 2);
    ga->addWidget(p.Arquivo, 1, 0);
    ga->addWidget(p.BtnArquivo, 1, 1);
    v0->addWidget(grpArquivo);
    v0->addStretch();
    return p;
}

QProgressBar* MontaPaginaProgresso(QWidget* pagina, const QString& nome, int maximo)
{
    auto* v = new QVBoxLayout(pagina);
    auto* barra = new QProgressBar(pagina);
    barra->setObjectName(nome);
    barra->setRange(0, maximo);
    v->addStretch();
    v->addWidget(barra);
    v->addStretch();
    return barra;
}

TKxRtfView* MontaGrupoGeral(QWidget* pagina)
{
    auto* grpGeral = new QGroupBox(QStringLiteral(" Geral "), pagina);
    auto* log = new TKxRtfView(grpGeral);
    log->setObjectName(QStringLiteral("Log"));
    (new QVBoxLayout(grpGeral))->addWidget(log);
    qobject_cast<QBoxLayout*>(pagina->layout())->addWidget(grpGeral, 1);
    return log;
}

void MontaPaginaFinal(QWidget* pagina, TKxRtfView*& resumo, QPushButton*& listagem)
{
    auto* v = new QVBoxLayout(pagina);
    resumo = new TKxRtfView(pagina);
    resumo->setObjectName(QStringLiteral("reResumoFinal"));
    v->addWidget(resumo, 1);
    listagem = new QPushButton(QStringLiteral("Listagem Detalhada"), pagina);
    listagem->setObjectName(QStringLiteral("btnListagemDetalhada"));
    v->addWidget(listagem, 0, Qt::AlignRight);
}

QTableWidgetItem* Celula(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

void CarregaPerfis(QComboBox* perfil, TKxDataSet* perfis, const QString& campoChave)
{
    perfil->clear();
    perfis->Close();
    perfis->SetParamByName(QStringLiteral("FK_EMPRESAS"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    perfis->Open();
    for (perfis->First(); !perfis->Eof(); perfis->Next())
        perfil->addItem(perfis->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                        perfis->FieldByName(campoChave)->AsLargeInt());
    perfis->Close();
    perfil->setCurrentIndex(perfil->count() > 0 ? 0 : -1);
}

bool PodeLer(const QComboBox* perfil, const QLineEdit* arquivo)
{
    const QString caminho = arquivo->text().trimmed();
    return perfil->currentIndex() >= 0 && !caminho.isEmpty() && QFileInfo(caminho).isFile();
}

bool EscolheArquivo(QWidget* pai, QLineEdit* arquivo,
                    const std::function<QString(QWidget* parent, const QString& inicial)>& hook)
{
    const QString caminho =
        hook ? hook(pai, arquivo->text())
             : QFileDialog::getOpenFileName(pai, QStringLiteral("Arquivo de Retorno"), arquivo->text().trimmed());
    if (caminho.isEmpty())
        return false;
    arquivo->setText(caminho);
    return true;
}

void ListagemDetalhada(QWidget* pai, const QVector<TdmCNABProcEnv::TResumoRetorno>& resumo, const QString& arquivo,
                       int modo)
{
    TConfig geral(TConfig::GeneralName);
    QString pasta = geral.GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    if (pasta.isEmpty()) {
        Mensagem(QString::fromUtf8("Diretório temporário padrão não informado na Configuração Geral do Sistema!"));
        return;
    }
    if (!pasta.endsWith(u'/') && !pasta.endsWith(u'\\'))
        pasta += QLatin1Char('/');
    auto* listagem = new TfrmResumoCNABRetorno(pai);
    try {
        listagem->SetResumo(resumo);
        listagem->PastaTemporaria = pasta;
        listagem->Arquivo = arquivo;
        listagem->Modo = modo;
        listagem->CreateForm();
        KxExecModal(listagem);
    } catch (...) {
        delete listagem;
        throw;
    }
    delete listagem;
}

}  // namespace retornowizard
