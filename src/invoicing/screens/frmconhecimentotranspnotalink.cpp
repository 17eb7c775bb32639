#include "frmconhecimentotranspnotalink.h"

#include "notaentradahandle.h"

#include "notaentradadao.h"

#include "formlauncher.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "lookupform.h"
#include "notaentrada.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace frmconhecimentotranspnotalink {

// Shows a note key by the note's number.
class TNumeroNotaDelegate final : public QStyledItemDelegate {
public:
    TNumeroNotaDelegate(std::function<QString(qint64)> numero, QObject* parent)
        : QStyledItemDelegate(parent), m_numero(std::move(numero))
    {
    }
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        bool ok = false;
        const qint64 nota = value.toString().trimmed().toLongLong(&ok);
        if (!ok || nota <= 0)
            return QStyledItemDelegate::displayText(value, locale);
        return m_numero(nota);
    }

private:
    std::function<QString(qint64)> m_numero;
};

qint64 Chave(const TKxDataSet* links, const char* coluna)
{
    TKxField* campo = links->FindField(QString::fromLatin1(coluna));
    return campo && !campo->IsNull() ? campo->AsLargeInt() : 0;
}

} // namespace frmconhecimentotranspnotalink

TFrmConhecimentoTranspNotaLink::TFrmConhecimentoTranspNotaLink(TNotaEntrada* conhecimento, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_conhecimento(conhecimento)
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("FrmConhecimentoTranspNotaLink"));
    setWindowTitle(QStringLiteral("Conhecimento de Transporte/Outros."));
    Label2->setText(QStringLiteral("Este processo faz o relacionamento do Conhecimento de Transporte com a(s) Nota(s) "
                                   "Fiscal(ais)"));
    m_links.reset(TKxDataSet::CreateQuery(QString()));
    m_links->Name = QStringLiteral("qLinks");
    m_dsLinks = new TKxDataSource(this);
    m_dsLinks->AutoEdit = false;

    tsNotas = NovaPagina(Pages, QString::fromUtf8("Seleção das Notas"), "tsNotas");
    auto* botoes = new QHBoxLayout;
    btnInserir = new QPushButton(QStringLiteral("Inserir"), tsNotas);
    btnInserir->setObjectName(QStringLiteral("btnInserir"));
    btnGravar = new QPushButton(QStringLiteral("Gravar"), tsNotas);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    botoes->addWidget(btnInserir);
    botoes->addWidget(btnGravar);
    botoes->addStretch(1);
    auto* escolha = new QHBoxLayout;
    escolha->addWidget(new QLabel(QStringLiteral("Nota"), tsNotas));
    edtNota = new QLineEdit(tsNotas);
    edtNota->setObjectName(QStringLiteral("edtNota"));
    edtNota->setReadOnly(true);
    escolha->addWidget(edtNota);
    lkup = new TLookUpForm(tsNotas);
    lkup->setObjectName(QStringLiteral("lkup"));
    lkup->SetSQL({TNotaEntradaDAO::SqlNotasParaConhecimento().Sql});
    lkup->ReturnFromField = QStringLiteral("ID");
    lkup->AfterExecute = [this](TLookUpForm* busca) {
        if (busca->Cancelado || busca->ValorSelecionado.trimmed().isEmpty())
            return;
        bool ok = false;
        const qint64 nota = busca->ValorSelecionado.trimmed().toLongLong(&ok);
        if (ok)
            KxProtege([this, nota] { EscolheNota(nota); });
    };
    escolha->addWidget(lkup);
    escolha->addStretch(1);
    dbgLinks = Grade(tsNotas, "dbgLinks", m_dsLinks, {Coluna("FK_PEDIDONOTAORIGEM", "Nota", 160)});
    dbgLinks->setItemDelegateForColumn(
        0, new frmconhecimentotranspnotalink::TNumeroNotaDelegate([this](qint64 nota) { return NumeroNota(nota); },
                                                                  dbgLinks));
    Layout(tsNotas)->addLayout(botoes);
    Layout(tsNotas)->addLayout(escolha);
    Layout(tsNotas)->addWidget(dbgLinks, 1);

    connect(btnInserir, &QPushButton::clicked, this, [this] { KxProtege([this] { btnInserirClick(); }); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { KxProtege([this] { btnGravarClick(); }); });
    m_dsLinks->OnStateChange = [this](TKxDataSource*) { AtualizaEdicao(); };
    m_dsLinks->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaEdicao(); };
    // Finishing posts what is being typed and closes; the writing is left to
    // Vincula, outside the dialog, so that its errors reach the receipt.
    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            if (m_links->Active())
                m_links->CheckBrowseMode();
            m_finalizado = true;
            Navega(3);
        });
    });
    AtualizaEdicao();
}

TFrmConhecimentoTranspNotaLink::~TFrmConhecimentoTranspNotaLink()
{
    m_dsLinks->OnStateChange = nullptr;
    m_dsLinks->OnDataChange = nullptr;
    m_dsLinks->SetDataSet(nullptr);
}

void TFrmConhecimentoTranspNotaLink::Vincula(TNotaEntrada* conhecimento)
{
    TFrmConhecimentoTranspNotaLink tela(conhecimento, KxMainWindow());
    tela.CreateForm();
    KxExecModal(&tela);
    if (tela.Finalizado())
        tela.Aplica();
}

void TFrmConhecimentoTranspNotaLink::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    SetPaginas({tsBegin, tsNotas});
}

void TFrmConhecimentoTranspNotaLink::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsNotas || !FormAtivado())
        return;
    KxProtege([this] {
        // Links typed and not written yet stay when the page shows again.
        if (m_links->Active() && m_links->ChangeCount() > 0)
            return;
        m_dsLinks->SetDataSet(nullptr);
        TNotaEntradaHandle::AbreLinksConhecimento(m_conhecimento->PKValue().toInt(), m_links.get());
        m_dsLinks->SetDataSet(m_links.get());
        dbgLinks->Rebind();
        AtualizaEdicao();
    });
}

void TFrmConhecimentoTranspNotaLink::btnInserirClick()
{
    if (!m_links->Active())
        TNotaEntradaHandle::AbreLinksConhecimento(m_conhecimento->PKValue().toInt(), m_links.get());
    if (m_dsLinks->DataSet() != m_links.get()) {
        m_dsLinks->SetDataSet(m_links.get());
        dbgLinks->Rebind();
    }
    m_links->Append();
    m_links->FieldByName(QStringLiteral("FK_PEDIDONOTACONHECIMENTO"))->SetValue(m_conhecimento->PKValue());
    AtualizaEdicao();
}

void TFrmConhecimentoTranspNotaLink::btnGravarClick()
{
    if (m_links->Active())
        m_links->CheckBrowseMode();
    AtualizaEdicao();
}

void TFrmConhecimentoTranspNotaLink::EscolheNota(qint64 nota)
{
    if (!m_links->Active() || (m_links->State() != dsEdit && m_links->State() != dsInsert))
        return;
    m_links->FieldByName(QStringLiteral("FK_PEDIDONOTAORIGEM"))->SetValue(nota);
    AtualizaEdicao();
}

void TFrmConhecimentoTranspNotaLink::Aplica()
{
    if (!m_links->Active())
        return;
    m_links->CheckBrowseMode();
    m_links->ApplyChanges();
    QVector<int> notas;
    for (m_links->First(); !m_links->Eof(); m_links->Next()) {
        const qint64 nota = frmconhecimentotranspnotalink::Chave(m_links.get(), "FK_PEDIDONOTAORIGEM");
        if (nota > 0 && !notas.contains(int(nota)))
            notas << int(nota);
    }
    if (!notas.isEmpty())
        TNotaEntradaHandle::ApropriaFreteConhecimento(m_conhecimento, notas);
}

void TFrmConhecimentoTranspNotaLink::AtualizaEdicao()
{
    const bool editando = m_links->Active() && (m_links->State() == dsEdit || m_links->State() == dsInsert);
    lkup->setEnabled(editando);
    edtNota->setEnabled(editando);
    btnGravar->setEnabled(editando);
    const qint64 nota =
        m_links->Active() && !m_links->IsEmpty() ? frmconhecimentotranspnotalink::Chave(m_links.get(), "FK_PEDIDONOTAORIGEM")
                                                 : 0;
    edtNota->setText(nota > 0 ? NumeroNota(nota) : QString());
}

QString TFrmConhecimentoTranspNotaLink::NumeroNota(qint64 nota)
{
    const auto achado = m_numeros.constFind(nota);
    if (achado != m_numeros.constEnd())
        return *achado;
    const QString numero = TNotaEntradaDAO::NumeroNota(nota);
    m_numeros.insert(nota, numero);
    return numero;
}
