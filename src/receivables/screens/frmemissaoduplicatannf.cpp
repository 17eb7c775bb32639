#include "frmemissaoduplicatannf.h"

#include "chequeterceirotelas.h"
#include "duplicatabufferhandle.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmemissaoduplicata {

using chequeterceirotelas::Protegido;
using chequeterceirotelas::U;

// A masked date: empty while it shows only its mask.
QDate LeData(const QLineEdit* edit)
{
    QString digitos = edit->text();
    digitos.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    if (digitos.isEmpty())
        return QDate();
    QDate data;
    if (!KxTryStrToDate(edit->text().trimmed(), &data) || !data.isValid())
        throw EKxError(U("-Data inválida: ") + edit->text().trimmed());
    return data;
}

QString Texto(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace frmemissaoduplicata

TFrmEmissaoDuplicataNNF::TFrmEmissaoDuplicataNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TDuplicataBufferHandle>())
{
    using namespace frmemissaoduplicata;
    using chequeterceirotelas::NovaData;
    setObjectName(QStringLiteral("FrmEmissaoDuplicataNNF"));
    setWindowTitle(U("Emissão de Duplicatas"));
    resize(760, 520);
    m_empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtro"));
    Label2->setText(U("Informe as notas ou o período de emissão das duplicatas a imprimir."));
    auto* filtro = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* g = new QGridLayout;
    NotaI = new QLineEdit(tsBegin);
    NotaI->setObjectName(QStringLiteral("NotaI"));
    NotaI->setReadOnly(true);
    NotaF = new QLineEdit(tsBegin);
    NotaF->setObjectName(QStringLiteral("NotaF"));
    NotaF->setReadOnly(true);
    const auto pesquisa = [this](QLineEdit* destino, const QString& nome) {
        auto* p = new TLookUpForm(tsBegin);
        p->setObjectName(nome);
        p->SetConnection(GetDefaultConnection());
        p->SetSQL(TDuplicataBufferHandle::SqlNotas().split(QLatin1Char('\n')));
        p->SetReturnToEdit(destino);
        p->ReturnFromField = QStringLiteral("numero nota");
        return p;
    };
    notaInicial = pesquisa(NotaI, QStringLiteral("notaInicial"));
    notaFinal = pesquisa(NotaF, QStringLiteral("notaFinal"));
    g->addWidget(new QLabel(QStringLiteral("Nota Inicial"), tsBegin), 0, 0);
    g->addWidget(NotaI, 0, 1);
    g->addWidget(notaInicial, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Nota Final"), tsBegin), 1, 0);
    g->addWidget(NotaF, 1, 1);
    g->addWidget(notaFinal, 1, 2);
    RadioButton1 = new QRadioButton(QStringLiteral("Por Nota"), tsBegin);
    RadioButton2 = new QRadioButton(U("Por Emissão"), tsBegin);
    RadioButton1->setChecked(true);
    g->addWidget(RadioButton1, 2, 0);
    g->addWidget(RadioButton2, 2, 1);
    EmissaoI = new QLineEdit(tsBegin);
    EmissaoI->setObjectName(QStringLiteral("EmissaoI"));
    EmissaoI->setInputMask(QStringLiteral("99/99/9999"));
    EmissaoF = new QLineEdit(tsBegin);
    EmissaoF->setObjectName(QStringLiteral("EmissaoF"));
    EmissaoF->setInputMask(QStringLiteral("99/99/9999"));
    EmissaoInicial = NovaData(tsBegin, QStringLiteral("EmissaoInicial"));
    EmissaoFinal = NovaData(tsBegin, QStringLiteral("EmissaoFinal"));
    g->addWidget(new QLabel(QStringLiteral("Data Inicial"), tsBegin), 3, 0);
    g->addWidget(EmissaoI, 3, 1);
    g->addWidget(EmissaoInicial, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Data Final"), tsBegin), 4, 0);
    g->addWidget(EmissaoF, 4, 1);
    g->addWidget(EmissaoFinal, 4, 2);
    cbOrdenacao = new QComboBox(tsBegin);
    cbOrdenacao->setObjectName(QStringLiteral("cbOrdenacao"));
    cbOrdenacao->addItem(U("Número da Nota"), QStringLiteral("NOTAI"));
    cbOrdenacao->addItem(U("Data Emissão"), QStringLiteral("EMISSAO"));
    cbOrdenacao->addItem(U("Data Vencimento"), QStringLiteral("VENCIMENTO"));
    g->addWidget(new QLabel(U("Ordenação"), tsBegin), 5, 0);
    g->addWidget(cbOrdenacao, 5, 1);
    filtro->addLayout(g);
    filtro->addStretch(1);

    tsDados = new QWidget;
    auto* dados = new QVBoxLayout(tsDados);
    dbgDuplicatas = new TKxDbGrid(tsDados);
    dbgDuplicatas->setObjectName(QStringLiteral("dbgDuplicatas"));
    dbgDuplicatas->SetCheckField(true);
    dbgDuplicatas->Columns() = {
        chequeterceirotelas::ColunaMarca(),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOTAI"), QStringLiteral("Nota"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMERO_DUPLICATA"), QStringLiteral("Duplicata"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("EMISSAO"), U("Emissão"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VENCIMENTO"), QStringLiteral("Vencimento"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME_SACADO"), QStringLiteral("Sacado"), 200),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_DUP"), QStringLiteral("ID"), 60)};
    dbgDuplicatas->ColumnsChanged();
    dbgDuplicatas->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && !field->IsNull() && column.FieldName == QLatin1String("VALOR"))
            text = chequeterceirotelas::Formata(field->AsBCD());
    };
    m_ds = new TKxDataSource(this);
    BitBtn1 = new QPushButton(QStringLiteral("Marcar Todos"), tsDados);
    BitBtn2 = new QPushButton(QStringLiteral("Desmarcar Todos"), tsDados);
    BitBtn3 = new QPushButton(QStringLiteral("Imprimir"), tsDados);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    botoes->addStretch(1);
    botoes->addWidget(BitBtn3);
    dados->addWidget(dbgDuplicatas, 1);
    dados->addLayout(botoes);
    Pages->addTab(tsDados, QStringLiteral("Dados"));

    connect(BitBtn1, &QPushButton::clicked, this, [this] { Protegido([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Protegido([this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { Protegido([this] { BitBtn3Click(); }); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    // The pickers and the masked edits mirror each other.
    connect(EmissaoInicial, &QDateEdit::dateChanged, this, [this](const QDate& d) { EmissaoI->setText(Texto(d)); });
    connect(EmissaoFinal, &QDateEdit::dateChanged, this, [this](const QDate& d) { EmissaoF->setText(Texto(d)); });
    connect(EmissaoI, &QLineEdit::editingFinished, this, [this] {
        Protegido([this] {
            if (const QDate d = LeData(EmissaoI); d.isValid())
                EmissaoInicial->setDate(d);
        });
    });
    connect(EmissaoF, &QLineEdit::editingFinished, this, [this] {
        Protegido([this] {
            if (const QDate d = LeData(EmissaoF); d.isValid())
                EmissaoFinal->setDate(d);
        });
    });
}

TFrmEmissaoDuplicataNNF::~TFrmEmissaoDuplicataNNF()
{
    dbgDuplicatas->SetDataSource(nullptr);
    m_ds->SetDataSet(nullptr);
}

void TFrmEmissaoDuplicataNNF::RadioButton1Click()
{
    EmissaoI->clear();
    EmissaoF->clear();
}

void TFrmEmissaoDuplicataNNF::RadioButton2Click()
{
    const QDate hoje = GetDefaultConnection()->DATE();
    EmissaoInicial->setDate(hoje);
    EmissaoFinal->setDate(hoje);
    EmissaoI->setText(frmemissaoduplicata::Texto(hoje));
    EmissaoF->setText(frmemissaoduplicata::Texto(hoje));
}

void TFrmEmissaoDuplicataNNF::PaginaExibida(QWidget* sheet)
{
    chequeterceirotelas::Protegido([&] {
        if (sheet == tsDados && PaginaAnterior() == tsBegin)
            tsDadosShow();
    });
}

void TFrmEmissaoDuplicataNNF::tsDadosShow()
{
    using frmemissaoduplicata::LeData;
    dbgDuplicatas->SetDataSource(nullptr);
    m_ds->SetDataSet(nullptr);
    m_handle->Pesquisa(m_empresa, NotaI->text().trimmed(), NotaF->text().trimmed(), LeData(EmissaoI), LeData(EmissaoF));
    TKxDataSet* ds = m_handle->DataSet();
    ds->SetIndexFieldNames(cbOrdenacao->currentData().toString());
    ds->First();
    m_ds->SetDataSet(ds);
    dbgDuplicatas->SetDataSource(m_ds);
}

void TFrmEmissaoDuplicataNNF::BitBtn1Click()
{
    dbgDuplicatas->SelectAllRows(true);
    if (m_handle->DataSet()->Active())
        m_handle->DataSet()->First();
}

void TFrmEmissaoDuplicataNNF::BitBtn2Click()
{
    dbgDuplicatas->SelectAllRows(false);
    if (m_handle->DataSet()->Active())
        m_handle->DataSet()->First();
}

void TFrmEmissaoDuplicataNNF::BitBtn3Click()
{
    QStringList chaves;
    for (qint64 chave : chequeterceirotelas::Marcados(dbgDuplicatas, m_handle->DataSet(), QStringLiteral("PK_DUP")))
        chaves << QString::number(chave);
    m_handle->Imprime(chaves, m_empresa);
    Mensagem(QStringLiteral("Duplicatas Impressas"));
}
