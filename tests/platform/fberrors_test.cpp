/*
 * Checks how FbRaise turns an engine status vector into the Portuguese text a user reads.
 * RaiseFrom builds a vector from codes and string arguments, calls FbRaise with a context line,
 * and returns the thrown EKxDatabaseError. Each case then compares the message, and checks the
 * server text is kept and the first code is reported. Known failures get fixed advice, taking the
 * key text from the string after isc_idx_key_value when there is one. Other failures give the
 * context line followed by the server's lines. The last test drops a live attachment from a second
 * one and checks the error the next statement gives.
 */
#include "fbtestdb.h"

#include "kxexception.h"

#include <iberror.h>

#include <initializer_list>
#include <vector>

namespace {

// Messages shared by several cases: update conflict, record in use, lost connection, and the first
// line of a failed open of /dados/kova.fdb.
const char* const kConflict =
    "Outro usuário alterou este registro ao mesmo tempo; a operação não foi feita. Tente novamente.";
const char* const kInUse = "Este registro está em uso por outros cadastros e não pode ser excluído.";
const char* const kLost = "A conexão com o banco de dados foi perdida; a operação não foi feita. Verifique a rede e "
                          "o servidor e entre no sistema novamente.";
const char* const kOpen = "Não foi possível abrir o banco de dados \"/dados/kova.fdb\".";

// One status-vector item: a code, or a string argument of the code before it.
struct Item {
    // Both constructors are implicit, so a braced list in a case can mix codes and texts, as in
    // {isc_io_error, "open", path, isc_io_open_err}.
    Item(ISC_STATUS code) : Code(code) {}
    Item(const char* text) : Text(text) {}
    ISC_STATUS Code = 0;
    const char* Text = nullptr;
};

struct StatusCase {
    const char* Name;
    std::vector<Item> Items;
    const char* Context;
    const char* Expected;
};

void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Codes go in as isc_arg_gds pairs. Texts go in as isc_arg_string pairs carrying the pointer cast
// to ISC_STATUS. The pointers stay valid because they point at string literals, which have static
// storage.
EKxDatabaseError RaiseFrom(const StatusCase& c)
{
    std::vector<ISC_STATUS> status;
    for (const Item& item : c.Items) {
        if (item.Text) {
            status.push_back(isc_arg_string);
            status.push_back(reinterpret_cast<ISC_STATUS>(item.Text));
        } else {
            status.push_back(isc_arg_gds);
            status.push_back(item.Code);
        }
    }
    // The status vector format ends with isc_arg_end.
    status.push_back(isc_arg_end);
    try {
        FbRaise(status.data(), QString::fromUtf8(c.Context));
    } catch (const EKxDatabaseError& e) {
        return e;
    }
    // Reached only if FbRaise returns without throwing; the default-built error then has no
    // message, so the comparison fails.
    return EKxDatabaseError(QString(), QString(), {}, 0, QString());
}

class FbUserMessageTest : public ::testing::TestWithParam<StatusCase> {};

// The failures users meet read in Portuguese and say what to do; the server's
// own text and codes stay for the logs and for callers that repeat a save.
TEST_P(FbUserMessageTest, ShowsPortugueseAndKeepsTheServerText)
{
    const StatusCase& c = GetParam();
    const EKxDatabaseError e = RaiseFrom(c);
    EXPECT_EQ(e.Message(), QString::fromUtf8(c.Expected));
    EXPECT_FALSE(e.ServerMessage().isEmpty());
    // GdsCode is the first code given, even when the message comes from a later one. In
    // UpdateConflictAfterTheWait, for example, the text is the conflict advice but the code is
    // isc_deadlock.
    EXPECT_EQ(e.GdsCode(), c.Items.front().Code);
}

// KeyInUse and MissingReference share isc_foreign_key; the later code chooses in-use or
// missing-code advice. The text after isc_idx_key_value, such as ("FK_PRODUTO" = 5), goes inside
// the message, and RepeatedValueWithoutTheKey has none, so the parentheses drop out. Open failures
// keep kOpen as the first line and add advice by cause. TableInUseDuringASchemaChange starts with
// a lock conflict without isc_update_conflict, and gets the context and one server line per code
// instead of advice.
INSTANTIATE_TEST_SUITE_P(
    Cases, FbUserMessageTest,
    ::testing::Values(
        StatusCase{"UpdateConflictAfterTheWait",
                   {isc_deadlock, isc_update_conflict},
                   "Erro ao executar o comando SQL.",
                   kConflict},
        StatusCase{"LockConflict", {isc_lock_conflict, isc_update_conflict}, "Erro ao executar o comando SQL.", kConflict},
        StatusCase{"KeyInUse",
                   {isc_foreign_key, "FK_ITEM", "ITEM", isc_foreign_key_references_present, isc_idx_key_value,
                    "(\"ID\" = 1)"},
                   "Erro ao executar o comando SQL.",
                   kInUse},
        StatusCase{"MissingReference",
                   {isc_foreign_key, "FK_ITEM", "ITEM", isc_foreign_key_target_doesnt_exist, isc_idx_key_value,
                    "(\"FK_PRODUTO\" = 5)"},
                   "Erro ao executar o comando SQL.",
                   "O código informado não existe no cadastro a que se refere (\"FK_PRODUTO\" = 5); os dados não "
                   "foram gravados. Confira o código e grave novamente."},
        StatusCase{"RepeatedValue",
                   {isc_unique_key_violation, "UNQ_CNPJ", "CLIFOR", isc_idx_key_value, "(\"CNPJ\" = '123')"},
                   "Erro ao executar o comando SQL.",
                   "Já existe um registro com este valor, que não pode se repetir (\"CNPJ\" = '123'); os dados não "
                   "foram gravados. Altere o valor e grave novamente."},
        StatusCase{"RepeatedValueWithoutTheKey",
                   {isc_no_dup, "IDX_CNPJ"},
                   "Erro ao executar o comando SQL.",
                   "Já existe um registro com este valor, que não pode se repetir; os dados não foram gravados. "
                   "Altere o valor e grave novamente."},
        StatusCase{"AttachmentKilled", {isc_att_shutdown}, "Erro ao executar o comando SQL.", kLost},
        StatusCase{"NetworkDropped",
                   {isc_network_error, "srv", isc_net_read_err},
                   "Erro ao ler o resultado do comando SQL.",
                   kLost},
        StatusCase{"FileHeldByAnotherCopy",
                   {isc_io_error, "lock", "/dados/kova.fdb", isc_already_opened},
                   kOpen,
                   "Não foi possível abrir o banco de dados \"/dados/kova.fdb\".\nO arquivo do banco de dados está "
                   "aberto por outro programa (outra cópia do sistema usando o arquivo sem o servidor). Feche o "
                   "outro programa, ou configure o servidor de banco de dados, e tente novamente."},
        StatusCase{"MissingFile",
                   {isc_io_error, "open", "/dados/kova.fdb", isc_io_open_err},
                   kOpen,
                   "Não foi possível abrir o banco de dados \"/dados/kova.fdb\".\nO arquivo do banco de dados não "
                   "foi encontrado ou não pôde ser aberto. Confira o caminho configurado e as permissões da pasta."},
        StatusCase{"ServerNotAnswering",
                   {isc_network_error, "srv", isc_net_connect_err},
                   kOpen,
                   "Não foi possível abrir o banco de dados \"/dados/kova.fdb\".\nO servidor de banco de dados não "
                   "respondeu. Verifique se ele está ligado e se a rede está funcionando, e tente novamente."},
        StatusCase{"TableInUseDuringASchemaChange",
                   {isc_lock_conflict, isc_no_meta_update, isc_obj_in_use, "TST"},
                   "Erro ao executar SQL.",
                   "Erro ao executar SQL.\nlock conflict on no wait transaction\nunsuccessful metadata update\n"
                   "object TST is in use"},
        StatusCase{"OtherFailuresKeepTheServerText",
                   {isc_random, "falhou aqui"},
                   "Erro ao executar o comando SQL.",
                   "Erro ao executar o comando SQL.\nfalhou aqui"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.Name); });

using FbLostConnectionTest = FbDatabaseFixture;

// A workstation whose attachment the server dropped is told so in Portuguese,
// and the failure still counts as a connection failure.
TEST_F(FbLostConnectionTest, KilledAttachmentReadsAsALostConnection)
{
    // A second attachment to the same file deletes every other row of mon$attachments, which drops
    // m_db's connection from the server side. The delete is committed before m_db is used again.
    TFbDatabase administrator;
    administrator.Attach(m_params);
    TFbTransaction transaction(administrator);
    transaction.Start();
    TFbStatement kill(administrator, transaction);
    kill.Prepare(QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"));
    kill.Execute();
    transaction.Commit();
    try {
        // The next statement on m_db is the first to notice. It must fail with the lost-connection
        // advice, while the server text keeps its shutdown wording.
        Run(QStringLiteral("select 1 from rdb$database"));
        FAIL() << "the dropped attachment still answered";
    } catch (const EKxDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(kLost));
        EXPECT_TRUE(e.IsConnectionFailure()) << e.ServerMessage().toStdString();
        EXPECT_TRUE(e.ServerMessage().contains(QStringLiteral("shutdown"))) << e.ServerMessage().toStdString();
    }
}

} // namespace
