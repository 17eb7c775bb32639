#include "frmatualizanumeronota.h"

#include "atualizanumeronotahandle.h"

#include "environmentpesist.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxprotege.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace frmatualizanumeronota {

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(QDate::currentDate(), pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

} // namespace frmatualizanumeronota

TFrmAtualizaNumeroNota::TFrmAtualizaNumeroNota(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("FrmAtualizaNumeroNota"));
    setWindowTitle(QStringLiteral("Atualiza numeração Nota"));
    m_dsNotas = new TKxDataSource(this);

    tsBegin2 = NovaPagina(Pages, QStringLiteral("Atualiza numeração Nota"), "tsBegin2");
    Layout(tsBegin2)->addWidget(new QLabel(QStringLiteral("ATENÇÃO, use por sua conta e risco."), tsBegin2));
    auto* filtros = new QGroupBox(QStringLiteral("Filtros para Seleção"), tsBegin2);
    auto* gradeFiltros = new QFormLayout(filtros);
    DtEmiss = frmatualizanumeronota::Data(filtros, "DtEmiss");
    EdtSerie = new QLineEdit(filtros);
    EdtSerie->setObjectName(QStringLiteral("EdtSerie"));
    chkSomenteContratos = new QCheckBox(QStringLiteral("Somente faturamento de Contratos"), filtros);
    chkSomenteContratos->setObjectName(QStringLiteral("chkSomenteContratos"));
    gradeFiltros->addRow(QStringLiteral("Data de Emissão"), DtEmiss);
    gradeFiltros->addRow(QStringLiteral("Série da Nota"), EdtSerie);
    gradeFiltros->addRow(chkSomenteContratos);
    auto* novas = new QGroupBox(QStringLiteral("Novas Definições"), tsBegin2);
    auto* gradeNovas = new QFormLayout(novas);
    EdtNovaData = frmatualizanumeronota::Data(novas, "EdtNovaData");
    CkbRenumerar = new QCheckBox(QStringLiteral("Renumerar"), novas);
    CkbRenumerar->setObjectName(QStringLiteral("CkbRenumerar"));
    CkbRenumerar->setChecked(true);
    gradeNovas->addRow(QStringLiteral("Data de Emissão"), EdtNovaData);
    gradeNovas->addRow(CkbRenumerar);
    Layout(tsBegin2)->addWidget(filtros);
    Layout(tsBegin2)->addWidget(novas);
    Layout(tsBegin2)->addStretch();

    tsNotas = NovaPagina(Pages, QStringLiteral("Notas Disponiveis"), "tsNotas");
    chkTodos = new QCheckBox(QStringLiteral("Todos"), tsNotas);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    dbgNotas = Grade(tsNotas, "dbgNotas", m_dsNotas,
                     {Coluna("NUMERO", "Número", 80), Coluna("DATAEMISSAO", "Emissão", 90),
                      Coluna("NOME", "Cliente", 300), Coluna("TOTALGERAL", "Total", 100)});
    Layout(tsNotas)->addWidget(chkTodos);
    Layout(tsNotas)->addWidget(dbgNotas, 1);
    connect(chkTodos, &QCheckBox::toggled, this, [this](bool todos) { dbgNotas->SelectAllRows(todos); });

    tsProcessando = NovaPagina(Pages, QStringLiteral("Processando..."), "tsProcessando");
    Memo = new QPlainTextEdit(tsProcessando);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Progresso = new QProgressBar(tsProcessando);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    Layout(tsProcessando)->addWidget(Memo, 1);
    Layout(tsProcessando)->addWidget(Progresso);
}

TFrmAtualizaNumeroNota::~TFrmAtualizaNumeroNota()
{
    m_dsNotas->SetDataSet(nullptr);
}

void TFrmAtualizaNumeroNota::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // Kept in the program's own per-user settings, never in a file named
    // after the login.
    m_ambiente = std::make_unique<TEnvironmentPesist>(this);
    const QVariant serie = m_ambiente->ReadValue(QStringLiteral("EdtSerie.Text"));
    if (!serie.isNull())
        EdtSerie->setText(serie.toString());
    const QVariant contratos = m_ambiente->ReadValue(QStringLiteral("chkSomenteContratos.Checked"));
    if (!contratos.isNull())
        chkSomenteContratos->setChecked(contratos.toBool());
    SetPaginas({tsBegin2, tsNotas, tsProcessando});
}

void TFrmAtualizaNumeroNota::closeEvent(QCloseEvent* event)
{
    if (m_ambiente) {
        KxProtege([&] {
            m_ambiente->SetValue(QStringLiteral("EdtSerie.Text"), QStringLiteral("String"), EdtSerie->text());
            m_ambiente->SetValue(QStringLiteral("chkSomenteContratos.Checked"), QStringLiteral("Boolean"),
                                 chkSomenteContratos->isChecked());
            m_ambiente->Save();
        });
    }
    TGRFrmPadraoWizard::closeEvent(event);
}

bool TFrmAtualizaNumeroNota::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsNotas && EdtSerie->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe a série da nota."));
        return false;
    }
    if (nextPage == tsProcessando && Marcadas().isEmpty()) {
        Mensagem(QStringLiteral("Selecione ao menos uma nota."));
        return false;
    }
    return true;
}

void TFrmAtualizaNumeroNota::PaginaExibida(QWidget* sheet)
{
    KxProtege([this, sheet] {
        if (sheet == tsNotas && PaginaAnterior() == tsBegin2) {
            m_dsNotas->SetDataSet(nullptr);
            m_notas = TAtualizaNumeroNotaHandle::Lista(
                {DtEmiss->date(), EdtSerie->text().trimmed(), chkSomenteContratos->isChecked()});
            m_dsNotas->SetDataSet(m_notas.get());
            dbgNotas->Rebind();
            chkTodos->setChecked(false);
        } else if (sheet == tsProcessando) {
            DesabilitaBotoes({bwVoltar, bwAvancar});
            Processa();
            HabilitaBotoes({bwFinalizar});
        }
    });
}

QVector<qint64> TFrmAtualizaNumeroNota::Marcadas() const
{
    QVector<qint64> chaves;
    if (!m_notas)
        return chaves;
    int linha = 0;
    for (m_notas->First(); !m_notas->Eof(); m_notas->Next(), ++linha)
        if (dbgNotas->RowTicked(linha))
            chaves << m_notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt();
    m_notas->First();
    return chaves;
}

void TFrmAtualizaNumeroNota::Processa()
{
    const QVector<qint64> notas = Marcadas();
    const QString linha(60, QLatin1Char('-'));
    Memo->clear();
    Memo->appendPlainText(QStringLiteral("Iniciando processo..."));
    Progresso->setMaximum(notas.size());
    Progresso->setValue(0);
    try {
        TAtualizaNumeroNotaHandle::Processa(notas, EdtNovaData->date(), CkbRenumerar->isChecked(),
                                            [this](const QString& texto) {
                                                Memo->appendPlainText(texto);
                                                if (texto.startsWith(QStringLiteral("Alterando")))
                                                    Progresso->setValue(Progresso->value() + 1);
                                            });
    } catch (const std::exception& erro) {
        // Nothing was changed: the clerk sees why.
        Memo->appendPlainText(linha);
        Memo->appendPlainText(QStringLiteral("ERRO NO PROCESSAMENTO"));
        Memo->appendPlainText(QString::fromUtf8(erro.what()));
        return;
    }
    Memo->appendPlainText(linha);
    Memo->appendPlainText(QStringLiteral("Processo concluido com sucesso."));
    Memo->appendPlainText(QStringLiteral("Clique em finalizar para sair."));
}
