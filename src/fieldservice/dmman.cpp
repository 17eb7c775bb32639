/*
 * Describes each field-service statement by an enum value: its name, its SQL, whether new rows get
 * a generated key, and the defaults of new rows. Cria turns one value into a fresh data set that
 * follows those rules. When a master is given, Cria links the data set to it and fills a detail's
 * FK_ parameter from the master's key before every open. DmMan hands out the single module.
 */
#include "dmman.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "runtimesession.h"

using TConsulta = TdmMan::TConsulta;

QString TdmMan::Nome(TConsulta consulta)
{
    switch (consulta) {
    case TConsulta::qManEquipamento: return QStringLiteral("qManEquipamento");
    case TConsulta::qEquipamentoItemPrev: return QStringLiteral("qEquipamentoItemPrev");
    case TConsulta::qSituacaoEquipamento: return QStringLiteral("qSituacaoEquipamento");
    case TConsulta::qManTecnico: return QStringLiteral("qManTecnico");
    case TConsulta::qManTecnicoEquipamento: return QStringLiteral("qManTecnicoEquipamento");
    case TConsulta::qManOS: return QStringLiteral("qManOS");
    case TConsulta::qManOSItem: return QStringLiteral("qManOSItem");
    case TConsulta::qManOSItemPrev: return QStringLiteral("qManOSItemPrev");
    case TConsulta::qManOSAtend: return QStringLiteral("qManOSAtend");
    case TConsulta::qManOSAtendInterrupMot: return QStringLiteral("qManOSAtendInterrupMot");
    case TConsulta::qManSaidaEquipamento: return QStringLiteral("qManSaidaEquipamento");
    case TConsulta::qManEntradaEquipamento: return QStringLiteral("qManEntradaEquipamento");
    case TConsulta::qAllQuestionario: return QStringLiteral("qAllQuestionario");
    case TConsulta::qAllPergunta: return QStringLiteral("qAllPergunta");
    case TConsulta::qAllRespostaOpcao: return QStringLiteral("qAllRespostaOpcao");
    case TConsulta::qLocalServicoConfContrato: return QStringLiteral("qLocalServicoConfContrato");
    }
    // Reached only for a value that no case matches; the caller then gets an empty name, and Sql
    // likewise gives empty SQL.
    return QString();
}

QString TdmMan::Sql(TConsulta consulta)
{
    switch (consulta) {
    case TConsulta::qManEquipamento:
        // Parameter names matter here. ParametroDoMestre fills only a parameter named FK_ plus the
        // master key's suffix, so qManOSAtend's :FK_OS is filled from a PK_OS master, while
        // qManOSItem's :PK_OS is not.
        return QStringLiteral("SELECT * FROM MANEQUIPAMENTO\r\nWHERE PK_EQUIPAMENTO =:PK_EQUIPAMENTO");
    case TConsulta::qEquipamentoItemPrev:
        return QStringLiteral("SELECT * FROM MANEQUIPAMENTOITEMPREV\r\nWHERE FK_EQUIPAMENTO =:FK_EQUIPAMENTO\r\nORDER BY ORDEM");
    case TConsulta::qSituacaoEquipamento:
        return QStringLiteral("SELECT * FROM MANSITUACAOEQUIPAMENTO");
    case TConsulta::qManTecnico:
        return QStringLiteral("SELECT * FROM MANTECNICO\r\nWHERE PK_TECNICO =:PK_TECNICO");
    case TConsulta::qManTecnicoEquipamento:
        return QStringLiteral("SELECT * FROM MANTECNICOEQUIPAMENTO\r\nWHERE FK_TECNICO =:PK_TECNICO");
    case TConsulta::qManOS:
        return QStringLiteral("SELECT * FROM MANOS\r\nWHERE PK_OS =:PK_OS");
    case TConsulta::qManOSItem:
        return QStringLiteral("SELECT * FROM MANOSITEM\r\nWHERE FK_OS =:PK_OS");
    case TConsulta::qManOSItemPrev:
        return QStringLiteral("SELECT C.*\r\n  FROM MANOSITEMPREV C\r\nWHERE FK_OS =:PK_OS\r\nORDER BY ORDEM");
    case TConsulta::qManOSAtend:
        return QStringLiteral("SELECT * FROM MANOSATEND\r\nWHERE FK_OS =:FK_OS");
    case TConsulta::qManOSAtendInterrupMot:
        return QStringLiteral("SELECT * FROM MANOSATENDINTERRUPMOT\r\nWHERE PK_OSATENDINTERRUPMOT =:PK_OSATENDINTERRUPMOT");
    case TConsulta::qManSaidaEquipamento:
        return QStringLiteral("SELECT * FROM MANSAIDAEQUIPAMENTO\r\nWHERE PK_SAIDAEQUIPAMENTO =:PK_SAIDAEQUIPAMENTO");
    case TConsulta::qManEntradaEquipamento:
        return QStringLiteral("SELECT * FROM MANENTRADAEQUIPAMENTO\r\nWHERE PK_ENTRADAEQUIPAMENTO =:PK_ENTRADAEQUIPAMENTO");
    case TConsulta::qAllQuestionario:
        return QStringLiteral("SELECT * FROM ALLQUESTIONARIO\r\nWHERE PK_QUESTIONARIO =:PK_QUESTIONARIO");
    case TConsulta::qAllPergunta:
        return QStringLiteral("SELECT * FROM ALLPERGUNTA\r\nWHERE PK_PERGUNTA =:PK_PERGUNTA\r\nORDER BY ORDEMPERGUNTA");
    case TConsulta::qAllRespostaOpcao:
        return QStringLiteral("SELECT * FROM ALLRESPOSTAOPCAO\r\nWHERE FK_PERGUNTA =:FK_PERGUNTA");
    case TConsulta::qLocalServicoConfContrato:
        // The GROUP BY covers every selected column, so a repeated combination of values shows
        // once. The filter needs both the client and the contract key.
        return QStringLiteral(
            "SELECT PK_CONTRATOSERVICO, FK_EMPRESAS, FK_CLIFOR,\r\n       LOCALENTREGA, DATAINICIOVALIDADE, "
            "DATAFINALVALIDADE\r\nFROM FATCONTRATOSERVICO\r\nWHERE (FK_CLIFOR =:FK_CLIFOR AND "
            "PK_CONTRATOSERVICO=:PK_CONTRATOSERVICO)\r\nGROUP BY PK_CONTRATOSERVICO, FK_EMPRESAS, FK_CLIFOR,\r\n       "
            "  LOCALENTREGA, DATAINICIOVALIDADE, DATAFINALVALIDADE\r\nORDER BY PK_CONTRATOSERVICO");
    }
    return QString();
}

bool TdmMan::GeraChave(TConsulta consulta)
{
    // Only these two statements answer false, so Cria turns the refresh cache off for them alone.
    return consulta != TConsulta::qSituacaoEquipamento && consulta != TConsulta::qLocalServicoConfContrato;
}

namespace dmman {

void Preenche(TKxClientDataSet* dataSet, const char* campo, const QVariant& valor)
{
    // Columns the statement does not return are skipped, so a case can name fields that not every
    // SELECT has.
    if (TKxField* field = dataSet->FindField(QString::fromLatin1(campo)))
        field->SetValue(valor);
}

// A detail whose parameter is named "FK_" + the master key's suffix (the
// statement's own name for it) takes the master's current key on opening.
void ParametroDoMestre(TKxDataSet* dataSet)
{
    TKxDataSet* master = dataSet->MasterTable();
    // Without a master, with a closed master, or with a master that has no key field, the detail's
    // parameters stay as they were set.
    if (!master || !master->Active() || !master->PKField())
        return;
    const QString chave = master->PKField()->FieldName().toUpper();
    if (!chave.startsWith(QLatin1String("PK_")))
        return;
    // Example: master key PK_OS gives FK_OS. A key that does not start with PK_ leaves the detail
    // alone.
    const QString nome = QLatin1String("FK_") + chave.mid(3);
    for (const QString& parametro : dataSet->ParamNames()) {
        if (parametro.compare(nome, Qt::CaseInsensitive) == 0)
            dataSet->SetParamByName(parametro, master->IsEmpty() ? QVariant() : master->PKField()->Value());
    }
}

} // namespace dmman

void TdmMan::PreencheNovaLinha(TConsulta consulta, TKxClientDataSet* dataSet)
{
    using dmman::Preenche;
    // Read once per new row, whether or not the case below uses them.
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    TKxConnection* conexao = TKxConnection::GetDefault();
    switch (consulta) {
    case TConsulta::qManEquipamento:
        Preenche(dataSet, "FK_EMPRESAS", empresa);
        Preenche(dataSet, "FK_SITUACAOEQUIPAMENTO", QStringLiteral("D"));
        // The table's own defaults, so that the row in hand is the row stored.
        Preenche(dataSet, "PADRAOVALORBASICO", QStringLiteral("0"));
        Preenche(dataSet, "ATIVO", QStringLiteral("1"));
        Preenche(dataSet, "GERAOSSERVICO", QStringLiteral("0"));
        Preenche(dataSet, "CONTROLAHORIMETRO", QStringLiteral("0"));
        break;
    case TConsulta::qEquipamentoItemPrev:
        Preenche(dataSet, "USARPOSICAOIMPRESSAO", QStringLiteral("1"));
        break;
    case TConsulta::qManTecnico:
        Preenche(dataSet, "ATIVO", QStringLiteral("1"));
        break;
    case TConsulta::qManOSItem:
        Preenche(dataSet, "FATURAR", QStringLiteral("0"));
        break;
    case TConsulta::qManOS: {
        const QDateTime agora = conexao->DATETIME();
        Preenche(dataSet, "FK_EMPRESAS", empresa);
        Preenche(dataSet, "CHAMADOTECNICO", QStringLiteral("0"));
        Preenche(dataSet, "DATAABERTURA", agora.date());
        // The date and the hour are stored separately. The hour is text in "hh:mm" form from the
        // server clock, such as 14:05.
        Preenche(dataSet, "HORAABERTURA", agora.toString(QStringLiteral("hh:mm")));
        break;
    }
    case TConsulta::qManSaidaEquipamento: {
        const QDateTime agora = conexao->DATETIME();
        Preenche(dataSet, "DATASAIDA", agora.date());
        Preenche(dataSet, "HORASAIDA", agora.toString(QStringLiteral("hh:mm")));
        Preenche(dataSet, "FK_EMPRESAS", empresa);
        break;
    }
    case TConsulta::qManEntradaEquipamento: {
        const QDateTime agora = conexao->DATETIME();
        Preenche(dataSet, "DATAENTRADA", agora.date());
        Preenche(dataSet, "HORAENTRADA", agora.toString(QStringLiteral("hh:mm")));
        Preenche(dataSet, "FK_EMPRESAS", empresa);
        break;
    }
    case TConsulta::qAllQuestionario:
        Preenche(dataSet, "FK_EMPRESAS", empresa);
        break;
    case TConsulta::qAllPergunta:
        Preenche(dataSet, "TIPOOBJETO", QStringLiteral("T"));
        Preenche(dataSet, "TIPORESPOSTA", QStringLiteral("T"));
        break;
    // Statements without a case get no defaults.
    default:
        break;
    }
}

TKxDataSet* TdmMan::Cria(TConsulta consulta, QObject* owner, TKxDataSet* master) const
{
    // The owner holds the new data set; nothing in this module deletes it.
    auto* dataSet = new TKxDataSet(owner);
    dataSet->Name = Nome(consulta);
    dataSet->SetConnection(TKxConnection::GetDefault());
    dataSet->SetCommandText(Sql(consulta));
    dataSet->SetRefreshCache(GeraChave(consulta));
    if (master)
        dataSet->SetMasterTable(master);
    // The enum value is captured by copy, so each data set keeps filling the defaults of its own
    // statement.
    dataSet->AfterInsert = [consulta](TKxClientDataSet* ds) { PreencheNovaLinha(consulta, ds); };
    // The data set itself is captured, so the hook reads whatever master is set at each open, not
    // only the master given at creation.
    dataSet->BeforeOpen = [dataSet](TKxClientDataSet*) { dmman::ParametroDoMestre(dataSet); };
    return dataSet;
}

TdmMan* DmMan()
{
    static TdmMan modulo;
    return &modulo;
}
