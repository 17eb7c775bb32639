#include "mancliforendereco.h"

#include "manclifor.h"
#include "mancliforcontroles.h"

#include "getcepwshandle.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "libinscricao.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mancliforendereco {

// A typed comma is taken as a full stop.
void TrocaVirgula(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
        if (!texto.contains(QLatin1Char(',')))
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(QString(texto).replace(QLatin1Char(','), QLatin1Char('.')));
        edit->setCursorPosition(cursor);
    });
}

bool Vazio(const TKxField* field)
{
    return !field || field->IsNull() || field->AsString().trimmed().isEmpty();
}

}  // namespace mancliforendereco

TFraCliForEndereco::TFraCliForEndereco(TManCliFor* form, QWidget* parent)
    : QWidget(parent), m_form(form)
{
    setObjectName(QStringLiteral("fraCliForEndereco"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    tnEndereco = new TToolNavigator(this);
    tnEndereco->setObjectName(QStringLiteral("tnEndereco"));
    tnEndereco->SetKxDataSet(form->qEndCliFor);
    tnEndereco->SetDataSetDBMestre(form->qCliFor);
    tnEndereco->OnBeforeManagerRec = [this](int operation, bool& trap) { tnEnderecoBeforeManagerRec(operation, trap); };
    tnEndereco->OnAfterManagerRec = [this](int operation, bool erroTrans) { tnEnderecoAfterManagerRec(operation, erroTrans); };
    layout->addWidget(tnEndereco);
    CriaGrade();
    layout->addWidget(grdEndereco, 1);
    CriaCampos();
    auto* linha = new QHBoxLayout;
    linha->addWidget(gbDados, 1);
    linha->addWidget(gbTipo);
    layout->addLayout(linha);
    gbDados->setEnabled(false);
    gbTipo->setEnabled(false);
}

TFraCliForEndereco::~TFraCliForEndereco()
{
    tnEndereco->OnBeforeManagerRec = nullptr;
    tnEndereco->OnAfterManagerRec = nullptr;
}

void TFraCliForEndereco::CriaGrade()
{
    using namespace mancliforcontroles;
    grdEndereco = new TKxDbGrid(this);
    grdEndereco->setObjectName(QStringLiteral("grdEndereco"));
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdEndereco->Columns() = {coluna(QStringLiteral("ENDDEFAULT"), QStringLiteral("Padrão"), 50),
                              coluna(QStringLiteral("ENDERECO"), QStringLiteral("Endereço"), 260),
                              coluna(QStringLiteral("CNPJ_CPF"), QStringLiteral("CNPJ/CPF"), 130),
                              coluna(QStringLiteral("IE"), QStringLiteral("IE"), 110),
                              coluna(QStringLiteral("COMERCIAL"), QStringLiteral("Com"), 40),
                              coluna(QStringLiteral("FATURAMENTO"), QStringLiteral("Fat"), 40),
                              coluna(QStringLiteral("ENTREGA"), QStringLiteral("Ent"), 40),
                              coluna(QStringLiteral("COBRANCA"), QStringLiteral("Cob"), 40)};
    grdEndereco->ColumnsChanged();
    grdEndereco->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEndereco->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field)
            return;
        const QString nome = field->FieldName().toUpper();
        if (nome == QLatin1String("CNPJ_CPF")) {
            const QString digitos = field->AsString().trimmed();
            if (digitos.size() == 11)
                text = digitos.left(3) + QLatin1Char('.') + digitos.mid(3, 3) + QLatin1Char('.') + digitos.mid(6, 3)
                       + QLatin1Char('-') + digitos.mid(9);
            else if (digitos.size() == 14)
                text = digitos.left(2) + QLatin1Char('.') + digitos.mid(2, 3) + QLatin1Char('.') + digitos.mid(5, 3)
                       + QLatin1Char('/') + digitos.mid(8, 4) + QLatin1Char('-') + digitos.mid(12);
        } else if (nome == QLatin1String("ENDDEFAULT") || nome == QLatin1String("COMERCIAL")
                   || nome == QLatin1String("FATURAMENTO") || nome == QLatin1String("ENTREGA")
                   || nome == QLatin1String("COBRANCA")) {
            text = SimNao(field->AsString(), QStringLiteral("Nao"));
        }
    };
}

void TFraCliForEndereco::CriaCampos()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = new TKxDataSource(this);
    ds->SetDataSet(m_form->qEndCliFor);
    grdEndereco->SetDataSource(ds);
    gbDados = Painel(this, "gbDados");
    gbDados->setMinimumHeight(5 * kLinha + 8);
    int y = 0;
    ldbEndereco = Edit(gbDados, "ldbEndereco", QStringLiteral("Endereço"), ds, QStringLiteral("ENDERECO"), 8, y, 330);
    ldbNumero = Edit(gbDados, "ldbNumero", QStringLiteral("Número"), ds, QStringLiteral("NUMERO"), 346, y, 70);
    ldbComplemento = Edit(gbDados, "ldbComplemento", QStringLiteral("Complemento"), ds, QStringLiteral("COMPLEMENTO"), 424, y, 180);
    y += kLinha;
    ldbBairro = Edit(gbDados, "ldbBairro", QStringLiteral("&Bairro"), ds, QStringLiteral("BAIRRO"), 8, y, 200);
    ldbCEP = Edit(gbDados, "ldbCEP", QStringLiteral("CEP"), ds, QStringLiteral("CEP"), 216, y, 90);
    ldbCEP->SetMascara(QStringLiteral("99999-999;0; "));
    ldbMunicipio = Locate(gbDados, "ldbMunicipio", QStringLiteral("Município"), ds, QStringLiteral("FK_MUNICIPIO"),
                          QStringLiteral("ALLMUNICIPIO"), QStringLiteral("PK_MUNICIPIO"), QStringLiteral("MUNICIPIO"), 314, y, 260);
    ldbMunicipio->LocateListFields = QStringLiteral("MUNICIPIO,FK_UF\"Estado\"");
    ldbEstado = Locate(gbDados, "ldbEstado", QStringLiteral("Estado"), ds, QStringLiteral("FK_UF"), QStringLiteral("ALLUF"),
                       QStringLiteral("PK_UF"), QStringLiteral("ESTADO"), 582, y, 180);
    y += kLinha;
    ldbPais = Locate(gbDados, "ldbPais", QStringLiteral("País"), ds, QStringLiteral("FK_PAIS"), QStringLiteral("ALLPAIS"),
                     QStringLiteral("PK_PAIS"), QStringLiteral("NOMEPAIS"), 8, y, 200);
    ldbCNPJ = Edit(gbDados, "ldbCNPJ", QStringLiteral("CNPJ"), ds, QStringLiteral("CNPJ_CPF"), 216, y, 140);
    ldbIE = Edit(gbDados, "ldbIE", QStringLiteral("Inscr.Estadual"), ds, QStringLiteral("IE"), 364, y, 130);
    ldbZFMCodMunicipio = Edit(gbDados, "ldbZFMCodMunicipio", QStringLiteral("Cod.ZFM"), ds, QStringLiteral("ZFMCODMUNICIPIO"), 502, y, 70);
    ldbZFMCodMunicipio->SetReadOnly(true);
    ldbZFMCodMunicipio->setFocusPolicy(Qt::NoFocus);
    ldbCodigoSuframa = Edit(gbDados, "ldbCodigoSuframa", QStringLiteral("Código Suframa"), ds, QStringLiteral("CODIGOSUFRAMA"), 580, y, 110);
    ldbCodigoSuframa->setMaxLength(10);
    y += kLinha;
    ldbCEI = Edit(gbDados, "ldbCEI", QStringLiteral("CEI"), ds, QStringLiteral("CEI"), 8, y, 110);
    ldbCCM = Edit(gbDados, "ldbCCM", QStringLiteral("CCM"), ds, QStringLiteral("CCM"), 126, y, 110);
    ldbTransp = Locate(gbDados, "ldbTransp", QStringLiteral("Transportadora"), ds, QStringLiteral("FK_TRANSP"),
                       QStringLiteral("ALLCLIFOR"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"), 244, y, 240);
    ldbTranspRedesp = Locate(gbDados, "ldbTranspRedesp", QStringLiteral("Transportadora Redespacho"), ds,
                             QStringLiteral("FK_TRANSPREDESP"), QStringLiteral("ALLCLIFOR"), QStringLiteral("PK_CLIFOR"),
                             QStringLiteral("NOME"), 492, y, 240);
    y += kLinha;
    ldbPontoRef = Edit(gbDados, "ldbPontoRef", QStringLiteral("Ponto de Referência"), ds, QStringLiteral("PONTOREF"), 8, y, 300);
    ldbEstacionamento = Edit(gbDados, "ldbEstacionamento", QStringLiteral("Estacionamento/Referência"), ds,
                             QStringLiteral("ESTACIONAMENTO"), 316, y, 300);

    gbTipo = Painel(this, "gbTipo");
    gbTipo->setMinimumSize(190, 5 * kLinha);
    ldbEndDefault = Check(gbTipo, "ldbEndDefault", QStringLiteral("Endereço Padrão"), ds, QStringLiteral("ENDDEFAULT"), 8, 0, 170);
    ldbComercial = Check(gbTipo, "ldbComercial", QStringLiteral("Comercial/Residencial"), ds, QStringLiteral("COMERCIAL"), 8, 30, 170);
    ldbCobranca = Check(gbTipo, "ldbCobranca", QStringLiteral("Cobrança"), ds, QStringLiteral("COBRANCA"), 8, 60, 170);
    ldbFaturamento = Check(gbTipo, "ldbFaturamento", QStringLiteral("Faturamento"), ds, QStringLiteral("FATURAMENTO"), 8, 90, 170);
    ldbEntrega = Check(gbTipo, "ldbEntrega", QStringLiteral("Entrega"), ds, QStringLiteral("ENTREGA"), 8, 120, 170);

    mancliforendereco::TrocaVirgula(ldbIE);
    mancliforendereco::TrocaVirgula(ldbCNPJ);
    ldbCEP->OnExit = [this](QWidget*) { ConsultaCep(); };
    ldbMunicipio->OnExit = [this](QWidget*) { MunicipioEscolhido(); };
    ldbCNPJ->OnEnter = [this](QWidget*) {
        const QString letra = m_form->TipoPessoa();
        if (letra.isEmpty()) {
            Mensagem(QStringLiteral("Tipo de pessoa não informado!"), 0);
            m_form->Foca(m_form->ldbTipoPessoa);
            return;
        }
        AjustaTipoPessoa(letra);
    };
    // Only active carriers, or carriers without a situation.
    for (TKxLocateCode* transp : {ldbTransp, ldbTranspRedesp}) {
        transp->OnEnter = [this](QWidget*) {
            const QString condicao = QStringLiteral("TRANSPORTADORA = '1' AND (SITUACAO = 'A' OR SITUACAO IS NULL)");
            ldbTransp->SetLocateWhere(condicao);
            ldbTranspRedesp->SetLocateWhere(condicao);
        };
    }
}

void TFraCliForEndereco::AjustaTipoPessoa(const QString& letra)
{
    if (letra == QLatin1String("F")) {
        ldbCNPJ->SetCaption(QStringLiteral("CPF"));
        ldbCNPJ->SetMascara(QStringLiteral("999.999.999-99;0; "));
        ldbIE->SetCaption(QStringLiteral("RG"));
    } else {
        if (letra == QLatin1String("J")) {
            ldbCNPJ->SetCaption(QStringLiteral("CNPJ"));
            ldbCNPJ->SetMascara(QStringLiteral(">aa.aaa.aaa/aaaa-99;0; "));
        }
        ldbIE->SetCaption(QStringLiteral("Inscr.Estadual"));
    }
}

void TFraCliForEndereco::MunicipioEscolhido()
{
    TKxDataSet* q = m_form->qEndCliFor;
    if (!mancliforcontroles::Editando(q))
        return;
    TKxField* municipio = q->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    if (municipio->IsNull() || municipio->AsInteger() == 0)
        return;
    std::unique_ptr<TKxDataSet> linha(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT FK_UF, CODZFM FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :PK")));
    linha->SetConnection(q->Connection());
    linha->SetParamByName(QStringLiteral("PK"), municipio->AsInteger());
    linha->Open();
    if (linha->IsEmpty())
        return;
    q->FieldByName(QStringLiteral("FK_UF"))->SetValue(linha->Fields(0)->Value());
    q->FieldByName(QStringLiteral("ZFMCODMUNICIPIO"))->SetValue(linha->Fields(1)->Value());
}

void TFraCliForEndereco::ConsultaCep()
{
    TKxDataSet* q = m_form->qEndCliFor;
    TKxField* cep = q->Active() ? q->FieldByName(QStringLiteral("CEP")) : nullptr;
    if (mancliforendereco::Vazio(cep) || !m_form->UtilizaCepOnLine() || !mancliforcontroles::Editando(q))
        return;
    TGetCepWsHandle consulta(q->Connection());
    if (!TManCliFor::CaConsultas.isEmpty())
        consulta.SetCaFile(TManCliFor::CaConsultas);
    consulta.Consulta(cep->AsString().trimmed());
    // An address that already has a street keeps it.
    if (!consulta.Logradouro().trimmed().isEmpty() && mancliforendereco::Vazio(q->FieldByName(QStringLiteral("ENDERECO")))) {
        q->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(consulta.Logradouro().trimmed().toUpper());
        q->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(consulta.Bairro().trimmed().toUpper());
        if (consulta.Bairro().trimmed().isEmpty())
            Mensagem(QStringLiteral("O campo Bairro não pode estar em branco!"), 0);
    }
    if (consulta.Municipio() != 0)
        q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsLargeInt(consulta.Municipio());
    MunicipioEscolhido();
    q->FieldByName(QStringLiteral("FK_PAIS"))->SetAsInteger(1058);
}

bool TFraCliForEndereco::ValidaEndereco()
{
    using namespace mancliforendereco;
    TKxDataSet* q = m_form->qEndCliFor;
    ConsultaCep();
    auto recusa = [this](QWidget* campo, const QString& caption) {
        MensagemCampoEmBranco(caption);
        m_form->Foca(campo);
        return false;
    };
    if (Vazio(q->FieldByName(QStringLiteral("ENDERECO"))))
        return recusa(ldbEndereco, ldbEndereco->Caption());
    TKxField* municipio = q->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    if (municipio->IsNull() || municipio->AsInteger() == 0)
        return recusa(ldbMunicipio, ldbMunicipio->Caption());
    if (Vazio(q->FieldByName(QStringLiteral("FK_UF"))))
        return recusa(ldbEstado, ldbEstado->Caption());
    TKxField* pais = q->FieldByName(QStringLiteral("FK_PAIS"));
    if (pais->IsNull() || pais->AsInteger() == 0)
        return recusa(ldbPais, ldbPais->Caption());
    const QString letra = m_form->TipoPessoa();
    if (letra.isEmpty())
        return recusa(m_form->ldbTipoPessoa, m_form->ldbTipoPessoa->Caption());
    const QString documento = q->FieldByName(QStringLiteral("CNPJ_CPF"))->AsString().trimmed();
    const bool permite = m_form->PermiteDocumentoEmBranco();
    if (documento.isEmpty() && !permite && letra != QLatin1String("F") && letra != QLatin1String("E"))
        return recusa(ldbCNPJ, QStringLiteral("CNPJ/CPF"));
    if (letra != QLatin1String("E") && !permite && !ValidaCPFCNPJ(documento, letra)) {
        Mensagem(ldbCNPJ->Caption() + QStringLiteral(" não está correto."), 0);
        m_form->Foca(ldbCNPJ);
        return false;
    }
    const QString ie = q->FieldByName(QStringLiteral("IE"))->AsString().trimmed();
    if (!ie.isEmpty() && ie.at(0).isDigit() && letra != QLatin1String("F")
        && !ValidaInscricaoEstadual(q->FieldByName(QStringLiteral("FK_UF"))->AsString().trimmed(), ie)
        && Pergunta(QStringLiteral("A Inscrição Estadual está Inválida!") + QStringLiteral("\n\r")
                    + QStringLiteral("Deseja prosseguir assim mesmo ?")) != IDYES) {
        m_form->Foca(ldbIE);
        return false;
    }
    return true;
}

void TFraCliForEndereco::tnEnderecoBeforeManagerRec(int operation, bool& trap)
{
    using namespace mancliforendereco;
    TKxDataSet* q = m_form->qEndCliFor;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        gbDados->setEnabled(true);
        gbTipo->setEnabled(true);
        grdEndereco->setEnabled(false);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        if (!ValidaEndereco()) {
            trap = false;
            return;
        }
        if (Vazio(q->FieldByName(QStringLiteral("BAIRRO"))))
            Mensagem(QStringLiteral("O campo: [Bairro] está em branco!"), 0);
        if (Vazio(q->FieldByName(QStringLiteral("IE"))))
            Mensagem(QStringLiteral("O campo: [") + ldbIE->Caption() + QStringLiteral("] está em branco!"), 0);
        if (Vazio(q->FieldByName(QStringLiteral("NUMERO"))))
            q->FieldByName(QStringLiteral("NUMERO"))->SetAsString(QStringLiteral("SN"));
        break;
    default:
        break;
    }
}

void TFraCliForEndereco::tnEnderecoAfterManagerRec(int operation, bool)
{
    TKxDataSet* q = m_form->qEndCliFor;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        gbDados->setEnabled(true);
        gbTipo->setEnabled(true);
        if (operation == kxNavNovo || q->FieldByName(QStringLiteral("CNPJ_CPF"))->IsNull())
            q->FieldByName(QStringLiteral("CNPJ_CPF"))->SetValue(m_form->qCliFor->FieldByName(QStringLiteral("CPF"))->Value());
        AjustaTipoPessoa(m_form->TipoPessoa());
        ldbEndDefault->setFocus();
        break;
    case kxNavGravar:
    case kxNavCancelar:
        gbDados->setEnabled(mancliforcontroles::Editando(q));
        gbTipo->setEnabled(mancliforcontroles::Editando(q));
        grdEndereco->setEnabled(!mancliforcontroles::Editando(q));
        break;
    default:
        break;
    }
}
