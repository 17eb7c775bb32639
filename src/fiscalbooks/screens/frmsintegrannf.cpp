#include "frmsintegrannf.h"

#include "empresa.h"
#include "environmentpesist.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "sintegrahandle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

std::function<QString(QWidget*)> TfrmSintegraNNF::EscolheArquivo = [](QWidget* parent) {
    QFileDialog dialogo(parent, QString(), QString(),
                        QStringLiteral("Arquivos texto (*.txt *.TXT);;Todos os arquivos (*.*)"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("TXT"));
    return dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty() ? dialogo.selectedFiles().first()
                                                                                     : QString();
};

namespace {

QGroupBox* GrupoSintegra(QWidget* pai, const QString& titulo, const QList<QRadioButton*>& botoes, bool vertical)
{
    auto* grupo = new QGroupBox(titulo, pai);
    QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(grupo)) : new QHBoxLayout(grupo);
    for (QRadioButton* b : botoes) {
        b->setParent(grupo);
        layout->addWidget(b);
    }
    return grupo;
}

QRadioButton* RadioSintegra(const char* nome, const QString& texto)
{
    auto* b = new QRadioButton(texto);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace

TfrmSintegraNNF::TfrmSintegraNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TSintegraHandle>())
    , m_ds(new TKxDataSource(this))
{
    setObjectName(QStringLiteral("frmSintegraNNF"));
    setWindowTitle(QStringLiteral("Exportação Sintegra"));
    resize(820, 600);
    Label2->setText(QStringLiteral("Este programa gera o arquivo de exportação Sintegra com dados das notas "
                                   "selecionadas a partir dos filtros especificados."));

    Selecionar = new QWidget(Pages);
    Selecionar->setObjectName(QStringLiteral("Selecionar"));
    auto* grade = new QGridLayout(Selecionar);
    // The file is always the session company's: the field shows only it.
    pkEmpresa = new QComboBox(Selecionar);
    pkEmpresa->setObjectName(QStringLiteral("pkEmpresa"));
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (empresa->Active() && !empresa->IsEmpty())
        pkEmpresa->addItem(empresa->GetFieldAsString(TEmpresa::NomeEmpresa),
                           empresa->GetFieldAsInteger(TEmpresa::PK_Empresas));
    pkEmpresa->setEnabled(false);
    const QDate hoje = GetDefaultConnection()->DATE();
    auto data = [this](const char* nome) {
        auto* e = new TKxEdit(Selecionar);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetMascara(QStringLiteral("!99/99/9999;1; "));
        return e;
    };
    dataInicial = data("dataInicial");
    dataFinal = data("dataFinal");
    dtpDataInicial = new QDateEdit(hoje, Selecionar);
    dtpDataInicial->setObjectName(QStringLiteral("dtpDataInicial"));
    dtpDataInicial->setCalendarPopup(true);
    dtpDataFinal = new QDateEdit(hoje, Selecionar);
    dtpDataFinal->setObjectName(QStringLiteral("dtpDataFinal"));
    dtpDataFinal->setCalendarPopup(true);
    dataInicial->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    dataFinal->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));

    rgNFS = RadioSintegra("rgNFS", QStringLiteral("Notas Saidas"));
    rgNFE = RadioSintegra("rgNFE", QStringLiteral("Notas Entradas"));
    rgTodas = RadioSintegra("rgTodas", QStringLiteral("Todas"));
    rgNFS->setChecked(true);
    edPath = new QLineEdit(Selecionar);
    edPath->setObjectName(QStringLiteral("edPath"));
    SpeedButton1 = new QToolButton(Selecionar);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    rbtEstrutArq1 = RadioSintegra("rbtEstrutArq1", QStringLiteral("Estrutura conforme Portaria CAT-32/96 - atualizada "
                                                                  "até Portaria CAT-69/01 (até Convênio ICMS 31/99)"));
    rbtEstrutArq2 = RadioSintegra("rbtEstrutArq2", QStringLiteral("Estrutura conforme Portaria CAT-32/96 na versão "
                                                                  "atual (Convênio ICMS 57/95 na versão atual)"));
    rbtEstrutArq2->setChecked(true);
    rdbInterSub = RadioSintegra("rdbInterSub", QStringLiteral("Interestaduais - Substituição Tributária"));
    rdbInterSemSub = RadioSintegra("rdbInterSemSub", QStringLiteral("Interestatuais - Sem substituição Tributária"));
    rdbTotalidadeOp = RadioSintegra("rdbTotalidadeOp", QStringLiteral("Totalidade da operações"));
    rdbTotalidadeOp->setChecked(true);
    rdbFinalidNormal = RadioSintegra("rdbFinalidNormal", QStringLiteral("Normal"));
    rdbFinalidRetTot = RadioSintegra("rdbFinalidRetTot", QStringLiteral("Retificação total do arquivo"));
    rdbFinalidAditiva = RadioSintegra("rdbFinalidAditiva", QStringLiteral("Retificação aditiva de arquivo"));
    rdbFinalidDesfaz = RadioSintegra("rdbFinalidDesfaz", QStringLiteral("Desfazimento"));
    rdbFinalidNormal->setChecked(true);
    edtContato = new QLineEdit(Selecionar);
    edtContato->setObjectName(QStringLiteral("edtContato"));
    edtContato->setMaxLength(28);
    KxLUF = new QLineEdit(Selecionar);
    KxLUF->setObjectName(QStringLiteral("KxLUF"));
    KxLUF->setMaxLength(2);
    CkbGeraInventario = new QCheckBox(QStringLiteral("Gerar Registro de Inventário"), Selecionar);
    CkbGeraInventario->setObjectName(QStringLiteral("CkbGeraInventario"));

    auto* linhaEmpresa = new QFormLayout;
    linhaEmpresa->addRow(QStringLiteral("Empresa"), pkEmpresa);
    auto* datas = new QHBoxLayout;
    datas->addWidget(new QLabel(QStringLiteral("Data Inicial"), Selecionar));
    datas->addWidget(dataInicial);
    datas->addWidget(dtpDataInicial);
    datas->addWidget(new QLabel(QStringLiteral("Data Final"), Selecionar));
    datas->addWidget(dataFinal);
    datas->addWidget(dtpDataFinal);
    datas->addStretch(1);
    auto* caminho = new QHBoxLayout;
    caminho->addWidget(new QLabel(QStringLiteral("Diretório / Nome do arquivo"), Selecionar));
    caminho->addWidget(edPath, 1);
    caminho->addWidget(SpeedButton1);
    auto* uf = new QGroupBox(QStringLiteral("UF Específica"), Selecionar);
    auto* ufLinha = new QFormLayout(uf);
    ufLinha->addRow(QStringLiteral("UF"), KxLUF);
    auto* contato = new QFormLayout;
    contato->addRow(QStringLiteral("Contato"), edtContato);
    grade->addLayout(linhaEmpresa, 0, 0, 1, 2);
    grade->addLayout(datas, 1, 0, 1, 2);
    grade->addWidget(GrupoSintegra(Selecionar, QStringLiteral(" Tipo de Notas "), {rgNFS, rgNFE, rgTodas}, false), 2,
                     0);
    grade->addWidget(uf, 2, 1);
    grade->addLayout(caminho, 3, 0, 1, 2);
    grade->addWidget(GrupoSintegra(Selecionar, QStringLiteral("Identificação da Estrutura do Arquivo"),
                                   {rbtEstrutArq1, rbtEstrutArq2}, true),
                     4, 0, 1, 2);
    grade->addWidget(GrupoSintegra(Selecionar, QStringLiteral("Natureza Operação"),
                                   {rdbInterSub, rdbInterSemSub, rdbTotalidadeOp}, true),
                     5, 0);
    grade->addWidget(GrupoSintegra(Selecionar, QStringLiteral("Finalidade do Arquivo"),
                                   {rdbFinalidNormal, rdbFinalidRetTot, rdbFinalidAditiva, rdbFinalidDesfaz}, true),
                     5, 1);
    grade->addLayout(contato, 6, 0);
    grade->addWidget(CkbGeraInventario, 6, 1);
    Pages->addTab(Selecionar, QStringLiteral("Filtros para a seleção"));

    NotasSelecionadas = new QWidget(Pages);
    NotasSelecionadas->setObjectName(QStringLiteral("NotasSelecionadas"));
    auto* notas = new QVBoxLayout(NotasSelecionadas);
    dbgNotas = new TKxDbGrid(NotasSelecionadas);
    dbgNotas->setObjectName(QStringLiteral("dbgNotas"));
    dbgNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto col = &TKxDbGridColumn::SomenteLeitura;
    const QList<std::pair<const char*, const char*>> colunas{{"numeroNota", "Nota"},
                                                             {"serie", "Série"},
                                                             {"numeroItem", "Item"},
                                                             {"qtdItem", "Quantidade"},
                                                             {"descricaopro", "Descição"},
                                                             {"valorUnitario", "Valor Unitario"},
                                                             {"BaseIcmsTotal", "Base ICMS"},
                                                             {"ValorIcmsTotal", "Valor ICMS"},
                                                             {"IsentoIcmsTotal", "Isento ICMS"},
                                                             {"outrosIcmsTotal", "Outros ICMS"},
                                                             {"fk_produto", "Cod. Produto"},
                                                             {"PercDesconto", "Perc. Desconto"},
                                                             {"aliqIcmsItem", "Aliq. ICMS"},
                                                             {"aliqIpiItem", "Aliq. IPI Item"},
                                                             {"fk_NotaStatus", "Status"},
                                                             {"fk_codigoServico", "Cod. Servico"},
                                                             {"especie", "Espécie"},
                                                             {"qtdicc", "Qtde Centro de Custo"},
                                                             {"BscIpiItem", "Base IPI"},
                                                             {"VlrIpiItem", "Valor IPI"},
                                                             {"IsentoIpiItem", "Isento IPI"},
                                                             {"OutrosIpiItem", "Outros IPI"},
                                                             {"BscIcmsItem", "Base ICMS"},
                                                             {"VlrIcmsItem", "Valor ICMS"},
                                                             {"IsentoIcmsItem", "Isento ICMS"},
                                                             {"OutrosIcmsItem", "Outros ICMS"}};
    for (const auto& [campo, titulo] : colunas)
        dbgNotas->Columns() << col(QString::fromLatin1(campo), QString::fromUtf8(titulo), 90);
    dbgNotas->ColumnsChanged();
    dbgNotas->SetCheckField(true);
    dbgNotas->SetDataSource(m_ds);
    notas->addWidget(dbgNotas);
    Pages->addTab(NotasSelecionadas, QStringLiteral("Notas Selecionadas"));

    TabSheet1 = new QWidget(Pages);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* exportacao = new QVBoxLayout(TabSheet1);
    lblExportar = new QLabel(TabSheet1);
    lblExportar->setObjectName(QStringLiteral("lblExportar"));
    exportacao->addWidget(lblExportar);
    exportacao->addStretch(1);
    Pages->addTab(TabSheet1, QStringLiteral("Exportação"));
    SetPaginas({tsBegin, Selecionar, NotasSelecionadas, TabSheet1});

    m_ambiente = new TEnvironmentPesist(this);

    connect(dtpDataInicial, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { dataInicial->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    connect(dtpDataFinal, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { dataFinal->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    auto saida = [this](TKxEdit* edit, QDateEdit* picker) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, picker] {
            if (EmBranco(edit->text()))
                return;
            KxProtege([&] {
                const QDate d = LeData(edit->text());
                edit->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
                picker->setDate(d);
            });
        });
    };
    saida(dataInicial, dtpDataInicial);
    saida(dataFinal, dtpDataFinal);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString nome = EscolheArquivo ? EscolheArquivo(this) : QString();
        if (!nome.isEmpty())
            edPath->setText(nome);
    });
    dbgNotas->OnAfterSelect = [this](TKxDbGrid* grade) {
        TKxDataSet* q = m_handle->Query();
        if (q && q->Active() && !q->IsEmpty())
            m_handle->MarcaNota(q->FieldByName(QStringLiteral("fk_pedidonota"))->AsInteger(), grade->GetRowSelected());
    };
}

TfrmSintegraNNF::~TfrmSintegraNNF()
{
    m_ds->SetDataSet(nullptr);
}

bool TfrmSintegraNNF::EmBranco(const QString& texto)
{
    for (const QChar c : texto)
        if (c.isDigit())
            return false;
    return true;
}

QDate TfrmSintegraNNF::LeData(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw EKxError(QStringLiteral("'%1' não é uma data válida.").arg(texto.trimmed()));
    return d;
}

QList<QRadioButton*> TfrmSintegraNNF::Radios() const
{
    return {rgNFS,          rgNFE,           rgTodas,          rbtEstrutArq1,    rbtEstrutArq2,     rdbInterSub,
            rdbInterSemSub, rdbTotalidadeOp, rdbFinalidNormal, rdbFinalidRetTot, rdbFinalidAditiva, rdbFinalidDesfaz};
}

bool TfrmSintegraNNF::Recusa(const QString& mensagem, QWidget* controle)
{
    Mensagem(mensagem, 0);
    controle->setFocus();
    return false;
}

bool TfrmSintegraNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != NotasSelecionadas)
        return true;
    if (edPath->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Diretório / Nome do arquivo está em branco."), edPath);
    if (EmBranco(dataInicial->text()))
        return Recusa(QStringLiteral("Insira a Data inicial."), dataInicial);
    if (EmBranco(dataFinal->text()))
        return Recusa(QStringLiteral("Insira a Data final."), dataFinal);
    const QDate inicio = LeData(dataInicial->text());
    const QDate fim = LeData(dataFinal->text());
    const QDate hoje = GetDefaultConnection()->DATE();
    if (inicio > fim)
        return Recusa(QStringLiteral("Data final não pode ser menor que a data inicial."), dataFinal);
    if (inicio > hoje)
        return Recusa(QStringLiteral("Data inicial não pode ser maior que a data de hoje."), dataInicial);
    if (fim > hoje)
        return Recusa(QStringLiteral("Data final não pode ser maior que a data de hoje."), dataFinal);
    if (pkEmpresa->currentIndex() < 0)
        return Recusa(QStringLiteral("Selecione uma empresa."), pkEmpresa);
    if (!rbtEstrutArq1->isChecked() && !rbtEstrutArq2->isChecked())
        return Recusa(QStringLiteral("Selecione uma identificação da estrutura do arquivo."), rbtEstrutArq2);
    if (edtContato->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Contato deve ser preenchido."), edtContato);
    return true;
}

void TfrmSintegraNNF::PassaParametros()
{
    if (edPath->text().trimmed().isEmpty())
        return;
    TSintegraHandle& h = *m_handle;
    h.Empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    h.Arquivo = edPath->text().trimmed();
    h.DataInicial = LeData(dataInicial->text());
    h.DataFinal = LeData(dataFinal->text());
    h.Contato = edtContato->text().trimmed();
    h.TipoNota = rgNFE->isChecked()     ? QStringLiteral("E")
                 : rgTodas->isChecked() ? QStringLiteral("T")
                                        : QStringLiteral("S");
    h.CodConvenio = rbtEstrutArq1->isChecked() ? 1 : 3;
    h.CodNatureza = rdbInterSub->isChecked() ? 1 : rdbInterSemSub->isChecked() ? 2 : 3;
    // Undoing a delivery is code 5 of the official finality table of record 10.
    h.CodFinalidade = rdbFinalidRetTot->isChecked()    ? 2
                      : rdbFinalidAditiva->isChecked() ? 3
                      : rdbFinalidDesfaz->isChecked()  ? 5
                                                       : 1;
    h.GeraInventario = CkbGeraInventario->isChecked();
    h.SetDataSource(m_ds);
}

void TfrmSintegraNNF::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        if (sheet == Selecionar) {
            CarregaPreferencias();
        } else if (sheet == NotasSelecionadas) {
            PassaParametros();
            TKxWaitGuard espera(QStringLiteral("Pesquisando as Notas, aguarde..."));
            m_handle->PesquisaNotas(KxLUF->text().trimmed());
        } else if (sheet == TabSheet1) {
            TKxDataSet* q = m_handle->Query();
            if (!q || !q->Active() || q->IsEmpty()) {
                Mensagem(QStringLiteral("Não existem registros para exportar."), 0);
                lblExportar->setText(QStringLiteral("Nenhum arquivo gerado."));
            } else {
                m_handle->GeraSintegra(KxLUF->text().trimmed());
                lblExportar->setText(QStringLiteral("Arquivo gerado com sucesso !"));
                GravaPreferencias();
            }
        }
    });
}

void TfrmSintegraNNF::CarregaPreferencias()
{
    m_ambiente->Load();
    for (QRadioButton* r : Radios()) {
        const QVariant v = m_ambiente->ReadValue(r->objectName());
        if (!v.isNull() && v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            r->setChecked(true);
    }
    for (QLineEdit* e :
         {edtContato, edPath, static_cast<QLineEdit*>(dataInicial), static_cast<QLineEdit*>(dataFinal)}) {
        const QVariant v = m_ambiente->ReadValue(e->objectName());
        if (!v.isNull())
            e->setText(v.toString());
    }
}

void TfrmSintegraNNF::GravaPreferencias()
{
    m_ambiente->SetValue(QStringLiteral("pkEmpresa"), QStringLiteral("integer"), pkEmpresa->currentData());
    for (QRadioButton* r : Radios())
        m_ambiente->SetValue(r->objectName(), QStringLiteral("boolean"),
                             r->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    m_ambiente->SetValue(QStringLiteral("edtContato"), QStringLiteral("string"), edtContato->text());
    m_ambiente->SetValue(QStringLiteral("edPath"), QStringLiteral("string"), edPath->text());
    m_ambiente->SetValue(QStringLiteral("dataInicial"), QStringLiteral("date"), dataInicial->text());
    m_ambiente->SetValue(QStringLiteral("dataFinal"), QStringLiteral("date"), dataFinal->text());
    m_ambiente->Save();
}
