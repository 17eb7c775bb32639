#include "mancelula.h"

#include "formlauncher.h"
#include "gradechaves.h"
#include "kxboundedit.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxdbmemo.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "manatividade.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancelula {

QLabel* Ajuda(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace mancelula

QString TmanCelula::NomePrograma;

TmanCelula::TmanCelula(int idCelula, const QString& nome, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_idCelula(idCelula), m_nome(nome)
{
    using namespace mancelula;
    setObjectName(QStringLiteral("manCelula"));
    setWindowTitle(QStringLiteral("Manutenção de Células - ") + nome);
    resize(600, 470);

    qCelula = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFCELULA WHERE PK_CELULA = :PK_CELULA"), this);
    qCelulaCooperador = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * FROM WFCELULACOOPERADOR WHERE FK_CELULA = :PK_CELULA ORDER BY FK_CELULA"), this);
    qCelulaEmpresa =
        TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFCELULAEMPRESA WHERE FK_CELULA = :PK_CELULA"), this);
    qAtividades = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFATIVIDADE WHERE STATUS <> '3'"), this);
    // Every row of the cell's lists belongs to the cell being edited.
    auto poeCelula = [this](TKxClientDataSet* dataSet) {
        TKxField* field = dataSet->FieldByName(QStringLiteral("FK_CELULA"));
        if (field->IsNull() || field->AsInteger() != m_idCelula)
            field->SetAsInteger(m_idCelula);
    };
    qCelulaCooperador->BeforePost = poeCelula;
    qCelulaEmpresa->BeforePost = poeCelula;

    m_dsCelula = new TKxDataSource(this);
    m_dsCelula->SetDataSet(qCelula);
    m_dsCooperadores = new TKxDataSource(this);
    m_dsCooperadores->SetDataSet(qCelulaCooperador);
    m_dsEmpresas = new TKxDataSource(this);
    m_dsEmpresas->SetDataSet(qCelulaEmpresa);

    Label2->setText(QStringLiteral(
        "Este assistente mantém uma célula de trabalho: os colaboradores que fazem parte dela, as empresas "
        "cujos dados eles podem tratar e as atividades do sistema que eles podem usar.\n\n"
        "Nada é gravado antes da última página; \"Cancelar\" descarta todas as alterações."));

    // 1. the cell
    tsCelula = new QWidget;
    tsCelula->setObjectName(QStringLiteral("tsCelula"));
    {
        auto* layout = new QHBoxLayout(tsCelula);
        Descricao = new TKxDBMemo(tsCelula);
        Descricao->setObjectName(QStringLiteral("Descricao"));
        Descricao->SetCaption(QStringLiteral("Descrição da Célula"));
        Descricao->SetDataSource(m_dsCelula);
        Descricao->SetDataField(QStringLiteral("DESCRICAO"));
        auto* memoBox = new QVBoxLayout;
        memoBox->setContentsMargins(0, 20, 0, 0);
        memoBox->addWidget(Descricao);
        layout->addLayout(memoBox, 3);
        layout->addWidget(Ajuda(tsCelula, QStringLiteral("Descreva a finalidade da célula: que grupo de "
                                                         "colaboradores ela reúne e que trabalho eles fazem.")),
                          2);
    }
    Pages->addTab(tsCelula, QStringLiteral("Célula"));

    // 2. its users
    tsCooperadores = new QWidget;
    tsCooperadores->setObjectName(QStringLiteral("tsCooperadores"));
    {
        auto* layout = new QVBoxLayout(tsCooperadores);
        layout->addWidget(Ajuda(tsCooperadores,
                                QStringLiteral("Os colaboradores da célula recebem todos os direitos dela. "
                                               "Para retirar um colaborador, selecione-o e tecle Delete.")));
        grdCooperadores = gradechaves::Nova(tsCooperadores, m_dsCooperadores, QStringLiteral("FK_COOPERADOR"),
                                            QStringLiteral("Cooperador"), &m_nomesCooperador, this);
        grdCooperadores->setObjectName(QStringLiteral("grdCooperadores"));
        layout->addWidget(grdCooperadores, 1);
        btnSelCooperadores = new QPushButton(QStringLiteral("&Selecionar"), tsCooperadores);
        btnSelCooperadores->setObjectName(QStringLiteral("btnSelCooperadores"));
        layout->addWidget(btnSelCooperadores, 0, Qt::AlignRight);
    }
    Pages->addTab(tsCooperadores, QStringLiteral("Colaborador da Células"));

    // 3. its companies
    tsEmpresas = new QWidget;
    tsEmpresas->setObjectName(QStringLiteral("tsEmpresas"));
    {
        auto* layout = new QVBoxLayout(tsEmpresas);
        layout->addWidget(Ajuda(tsEmpresas,
                                QStringLiteral("Os colaboradores da célula trabalham com os dados destas empresas. "
                                               "Para cada empresa podem ser dadas a série de nota e o local de "
                                               "estoque usados pela célula.")));
        grdEmpresas = gradechaves::Nova(tsEmpresas, m_dsEmpresas, QStringLiteral("FK_EMPRESA"),
                                        QStringLiteral("Empresa"), &m_nomesEmpresa, this);
        grdEmpresas->setObjectName(QStringLiteral("grdEmpresas"));
        layout->addWidget(grdEmpresas, 1);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 20, 0, 0);
        FK_SERIENOTA = new TKxLocateCode(tsEmpresas);
        FK_SERIENOTA->setObjectName(QStringLiteral("FK_SERIENOTA"));
        FK_SERIENOTA->SetCaption(QStringLiteral("Série"));
        FK_SERIENOTA->LocateTable = QStringLiteral("FATSERIENOTA");
        FK_SERIENOTA->SetLocateKeyField(QStringLiteral("PK_SERIENOTA"));
        FK_SERIENOTA->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        FK_SERIENOTA->SetLocateWhere(QStringLiteral("ATIVO = '1'"));
        FK_SERIENOTA->SetDataSource(m_dsEmpresas);
        FK_SERIENOTA->SetDataField(QStringLiteral("FK_SERIENOTA"));
        Fk_LocalEstq = new TKxLocateCode(tsEmpresas);
        Fk_LocalEstq->setObjectName(QStringLiteral("Fk_LocalEstq"));
        Fk_LocalEstq->SetCaption(QStringLiteral("Local Estoque"));
        Fk_LocalEstq->LocateTable = QStringLiteral("FATLOCALESTOQUE");
        Fk_LocalEstq->SetLocateKeyField(QStringLiteral("PK_LOCALESTOQUE"));
        Fk_LocalEstq->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        Fk_LocalEstq->SetDataSource(m_dsEmpresas);
        Fk_LocalEstq->SetDataField(QStringLiteral("FK_LOCALESTOQUE"));
        row->addWidget(FK_SERIENOTA);
        row->addWidget(Fk_LocalEstq);
        layout->addLayout(row);
        btnSelEmpresas = new QPushButton(QStringLiteral("&Selecionar"), tsEmpresas);
        btnSelEmpresas->setObjectName(QStringLiteral("btnSelEmpresas"));
        layout->addWidget(btnSelEmpresas, 0, Qt::AlignRight);
    }
    Pages->addTab(tsEmpresas, QStringLiteral("Empresas Relacionadas"));

    // The look-ups act on the chosen company row, which they put in edit state;
    // stock places are those of that company.
    auto editaEmpresa = [this] {
        if (qCelulaEmpresa->Active() && !qCelulaEmpresa->IsEmpty() && qCelulaEmpresa->State() == dsBrowse)
            qCelulaEmpresa->Edit();
    };
    FK_SERIENOTA->BeforeSearch = [editaEmpresa](QObject*) { editaEmpresa(); };
    Fk_LocalEstq->BeforeSearch = [this, editaEmpresa](QObject*) {
        editaEmpresa();
        const int empresa = qCelulaEmpresa->Active() && !qCelulaEmpresa->IsEmpty()
            ? qCelulaEmpresa->FieldByName(QStringLiteral("FK_EMPRESA"))->AsInteger()
            : 0;
        Fk_LocalEstq->SetLocateWhere(QStringLiteral("FK_EMPRESAS = ") + QString::number(empresa));
    };

    // 4. its activities
    tsAtividades = new QWidget;
    tsAtividades->setObjectName(QStringLiteral("tsAtividades"));
    {
        auto* layout = new QVBoxLayout(tsAtividades);
        layout->setContentsMargins(0, 0, 0, 0);
        fraAtividades = new TmanAtividade(tsAtividades);
        fraAtividades->setObjectName(QStringLiteral("fraAtividades"));
        fraAtividades->SetModoEdicao(false);
        fraAtividades->SetModoCelula(true);
        fraAtividades->SetDataSetAtividades(qAtividades);
        fraAtividades->SetCelula(m_idCelula);
        layout->addWidget(fraAtividades);
    }
    Pages->addTab(tsAtividades, QStringLiteral("Atividades da Célula"));

    // 5. the end
    tsFim = new QWidget;
    tsFim->setObjectName(QStringLiteral("tsFim"));
    {
        auto* layout = new QVBoxLayout(tsFim);
        layout->addWidget(Ajuda(tsFim,
                                QStringLiteral("As informações da célula foram gravadas.\n\n"
                                               "As alterações passam a valer no próximo acesso de cada "
                                               "colaborador ao sistema.")));
    }
    Pages->addTab(tsFim, QStringLiteral("Atualização das Informações"));

    connect(btnSelCooperadores, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            SelecionaCooperadores();
        });
    });
    connect(btnSelEmpresas, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            SelecionaEmpresas();
        });
    });
}

TmanCelula::~TmanCelula() = default;

bool TmanCelula::Executa(int idCelula, const QString& nome, QWidget* parent)
{
    TmanCelula wizard(idCelula, nome, parent);
    wizard.CreateForm();
    KxExecModal(&wizard);
    return wizard.Salvo();
}

bool TmanCelula::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == grdCooperadores || watched == grdEmpresas)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            KxProtege([&] {
                RemoveLinha(static_cast<TKxDbGrid*>(watched));
            });
            return true;
        }
    }
    return TGRFrmPadraoWizard::eventFilter(watched, event);
}

void TmanCelula::RemoveLinha(TKxDbGrid* grid)
{
    TKxClientDataSet* dataSet = grid->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    if (ConfirmaExclusao())
        dataSet->Delete();
}

void TmanCelula::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (!m_aberto) {
        m_aberto = true;
        try {
            Abre();
        } catch (...) {
            // A cell that could not be read is not offered for editing: going
            // on would end by saying the cell was saved with nothing written.
            KxShowError(std::current_exception());
            QMetaObject::invokeMethod(this, "reject", Qt::QueuedConnection);
        }
    }
}

void TmanCelula::Abre()
{
    CarregaNomes();
    qCelula->SetParamByName(QStringLiteral("PK_CELULA"), m_idCelula);
    qCelula->Open();
    qCelulaCooperador->SetParamByName(QStringLiteral("PK_CELULA"), m_idCelula);
    qCelulaCooperador->Open();
    qCelulaEmpresa->SetParamByName(QStringLiteral("PK_CELULA"), m_idCelula);
    qCelulaEmpresa->Open();
    fraAtividades->Carregar(false);
    if (m_idCelula == -1)
        NovaCelula();
    grdCooperadores->Rebind();
    grdEmpresas->Rebind();
}

void TmanCelula::NovaCelula()
{
    qCelula->Append();
    qCelula->FieldByName(QStringLiteral("NOME"))->SetAsString(m_nome);
    qCelula->FieldByName(QStringLiteral("STATUS"))->SetAsString(QStringLiteral("1"));
    m_idCelula = qCelula->FieldByName(QStringLiteral("PK_CELULA"))->AsInteger();
    qCelula->Post();
    fraAtividades->SetCelula(m_idCelula);
}

void TmanCelula::CarregaNomes()
{
    m_nomesCooperador.clear();
    m_nomesEmpresa.clear();
    {
        std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT PK_COOPERADOR, LOGIN FROM WFCOOPERADOR WHERE PK_COOPERADOR > 0")));
        query->Open();
        for (query->First(); !query->Eof(); query->Next())
            m_nomesCooperador.insert(query->Fields(0)->AsInteger(), query->Fields(1)->AsString());
    }
    {
        std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(SqlNomesEmpresas(ModoCTB())));
        query->Open();
        for (query->First(); !query->Eof(); query->Next())
            m_nomesEmpresa.insert(query->Fields(0)->AsInteger(), query->Fields(1)->AsString());
    }
}

QString TmanCelula::NomeCooperador(const QVariant& key) const
{
    return gradechaves::Nome(m_nomesCooperador, key.toInt());
}

QString TmanCelula::NomeEmpresa(const QVariant& key) const
{
    return gradechaves::Nome(m_nomesEmpresa, key.toInt());
}

bool TmanCelula::ModoCTB()
{
    const QString programa =
        NomePrograma.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : NomePrograma;
    return programa.contains(QLatin1String("CTB"), Qt::CaseInsensitive);
}

QString TmanCelula::SqlNomesEmpresas(bool ctb)
{
    return ctb ? QStringLiteral("select pk_cliFor as \"pk_empresas\", nome as \"nomeEmpresa\" from allCliFor "
                                "where cadEmpresa = 1")
               : QStringLiteral("SELECT PK_EMPRESAS, NOMEEMPRESA FROM ALLEMPRESAS");
}

QString TmanCelula::SqlSelecaoEmpresas(bool ctb)
{
    return ctb ? QStringLiteral("Select PK_cliFor as \"pk_empresas\", NOME From allCliFor where cadEmpresa = 1")
               : QStringLiteral("Select pk_empresas, NOME From viewAllEmpresas");
}

void TmanCelula::SelecionaCooperadores()
{
    gradechaves::Seleciona(this, QStringLiteral("Seleção de Cooperadores"),
                           QStringLiteral("Select PK_COOPERADOR, NOME, LOGIN From WFCOOPERADOR WHERE PK_COOPERADOR > 0 "
                                          "AND STATUS <> 1 ORDER BY NOME"),
                           QStringLiteral("NOME,LOGIN"), QStringLiteral("Cooperador, Login"),
                           QStringLiteral("PK_COOPERADOR"), QStringLiteral("FK_COOPERADOR"), qCelulaCooperador);
    grdCooperadores->viewport()->update();
}

void TmanCelula::SelecionaEmpresas()
{
    gradechaves::Seleciona(this, QStringLiteral("Seleção de Empresas"), SqlSelecaoEmpresas(ModoCTB()),
                           QStringLiteral("NOME"), QStringLiteral("Empresa"), QStringLiteral("PK_Empresas"),
                           QStringLiteral("FK_Empresa"), qCelulaEmpresa);
    grdEmpresas->viewport()->update();
}

void TmanCelula::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet != tsFim || !m_aberto)
        return;
    DesabilitaBotoes({bwVoltar, bwCancelar});
    try {
        Salva();
    } catch (...) {
        // Nothing was written and the edits are still in memory: the user
        // may go back, mend them and save again, or cancel.
        HabilitaBotoes({bwVoltar, bwCancelar});
        KxShowError(std::current_exception());
    }
}

void TmanCelula::Salva()
{
    TKxDataSet* rights = fraAtividades->qCelulaAtividade;
    qCelula->CheckBrowseMode();
    qCelulaCooperador->CheckBrowseMode();
    qCelulaEmpresa->CheckBrowseMode();
    rights->CheckBrowseMode();
    // The guard rolls everything back when one of them fails.
    TKxTransacao transacao(TKxConnection::GetDefault());
    qCelula->ApplyChanges();
    qCelulaCooperador->ApplyChanges();
    qCelulaEmpresa->ApplyChanges();
    rights->ApplyChanges();
    transacao.Commit();
    m_salvo = true;
}
