// The report function language: sources and their results, the errors of a
// line, the built-ins, the library, and the step debugger driven by keys.
#include "grfunction.h"
#include "grfunctionsource.h"
#include "grfunctionvalue.h"
#include "grfunctionvar.h"
#include "grprogram.h"

#include "grobjectstack.h"
#include "kxexception.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Outcome of one run: Erro is empty when it succeeded, and Valor is whatever RunSource left.
struct TResultado {
    QVariant Valor;
    QString Erro;
};

// Runs on a program the caller keeps, so its library, host handler, debugger and public variables
// carry over between calls. Only EKxError is caught; any other exception escapes and fails the
// test.
TResultado Executa(TGRProgram& programa, const QString& fonte, const QVariantList& args = {})
{
    TResultado r;
    try {
        programa.RunSource(fonte, args, r.Valor);
    } catch (const EKxError& e) {
        r.Erro = e.Message();
    }
    return r;
}

// Uses a fresh program per call, with no library, no host handler and no public variables.
TResultado Executa(const QString& fonte, const QVariantList& args = {})
{
    TGRProgram programa;
    return Executa(programa, fonte, args);
}

// Every case is a function F whose RESULT is compared by its text, or the
// error it ends with.
struct TCaso {
    const char* Nome;
    const char* Corpo;  // lines after "FUNCTION F(A, B)"
    QVariantList Args;
    const char* Texto;  // expected text of RESULT; nullptr when an error is expected
    const char* Erro;   // expected error message (whole), or nullptr
};

QString Fonte(const char* corpo)
{
    return QStringLiteral("FUNCTION F(A, B)\n") + QString::fromUtf8(corpo);
}

// Worked values: "comparacao guardada" stores X = 1 and Y = 0, so X || Y = 1, and a comparison
// kept in a variable is not evaluated again. "diferente menor maior" adds 1 + 0 + 1 = 2. TRUE ||
// FALSE || TRUE = 2. __ROUNDBYMASK takes halves away from zero (-2,5 gives -3), and 2,675 rounds
// to 2,68. Without parentheses an IF condition does not compare, so RESULT stays 0.
const TCaso kCasos[] = {
    // Numbers: the first "." is the decimal comma; two separators are no number.
    {"ponto decimal", "RESULT := 1.5", {}, "1,5", nullptr},
    {"virgula decimal", "RESULT := 1,5", {}, "1,5", nullptr},
    {"dois separadores", "RESULT := 1.000,5", {}, nullptr,
     "Erro na funcao F linha 1. Mensagem: '1.000,5' não é um número válido."},
    {"argumento vazio", "RESULT := __STRLEN(\"a\", )", {}, nullptr,
     "Erro na funcao F linha 1. Mensagem: '' não é um número válido."},
    // "||" splits at the first one: 1 || ("2" || "3") = 1 + "23".
    {"concatenacao a direita", "RESULT := 1 || \"2\" || \"3\"", {}, "24", nullptr},
    {"textos juntados", "RESULT := \"a\" || \"b\" || \"c\"", {}, "abc", nullptr},
    {"data mais dias", "RESULT := A || 1", {QDate(2024, 1, 31)}, "01/02/2024", nullptr},
    {"data menos um dia", "RESULT := __STRTODATE(\"01/03/2024\") || -1", {}, "29/02/2024", nullptr},
    {"nulo na soma", "RESULT := \"a\" || NULL", {}, "", nullptr},
    {"comparacao guardada", "A := 2\nB := 2\nX := A = B\nB := 3\nY := A = B\nRESULT := X || Y", {}, "1", nullptr},
    {"diferente menor maior", "X := 1 # 2\nY := 2 < 1\nZ := 3 > 2\nRESULT := X || Y || Z", {}, "2", nullptr},
    {"textos comparados", "X := \"abc\" < \"abd\"\nY := \"b\" > \"a\"\nRESULT := X || Y", {}, "2", nullptr},
    // Arithmetic: exact, usual precedence, four places, division by zero 0.
    {"precedencia", "RESULT := 1 + 2 * 3", {}, "7", nullptr},
    {"esquerda para direita", "RESULT := 10 - 2 + 3", {}, "11", nullptr},
    {"parenteses", "RESULT := 2 * (3 + 4) - 1", {}, "13", nullptr},
    {"decimal exato", "RESULT := 0.1 + 0.2", {}, "0,3", nullptr},
    {"quatro casas", "RESULT := 1 / 3", {}, "0,3333", nullptr},
    {"divisao por zero", "RESULT := 5 / 0", {}, "0", nullptr},
    {"sinal", "X := 4\nRESULT := -X * 2", {}, "-8", nullptr},
    {"variaveis", "RESULT := A * B", {QVariant(2.5), QVariant(4)}, "10", nullptr},
    {"texto numerico", "RESULT := A + 1", {QStringLiteral("2,5")}, "3,5", nullptr},
    {"texto nao numerico", "RESULT := A + 1", {QStringLiteral("abc")}, nullptr,
     "Erro na funcao F linha 1. Mensagem: 'abc' não é um número válido."},
    {"expressao entre parenteses e chamada sem nome", "RESULT := (1 + 2)", {}, "", nullptr},
    // IF and WHILE.
    {"if verdadeiro", "IF (A = 1) THEN\nRESULT := \"sim\"\nELSE\nRESULT := \"nao\"\nEND", {1}, "sim", nullptr},
    {"if falso", "IF (A = 1) THEN\nRESULT := \"sim\"\nELSE\nRESULT := \"nao\"\nEND", {2}, "nao", nullptr},
    {"if sem parenteses nao compara", "RESULT := 0\nIF A = 1 THEN\nRESULT := 1\nEND", {1}, "0", nullptr},
    {"and or not", "RESULT := 0\nIF (A = 1) AND (B > 2) THEN\nRESULT := RESULT || 1\nEND\n"
                   "IF (A = 2) OR (B > 2) THEN\nRESULT := RESULT || 10\nEND\n"
                   "IF NOT (A = 2) THEN\nRESULT := RESULT || 100\nEND",
     {1, 3}, "111", nullptr},
    {"texto depois de then ignorado", "RESULT := \"ok\"\nIF (1 = 1) THEN RESULT := \"ignorado\"\nEND", {}, "ok", nullptr},
    {"if precisa de espaco", "IF(1 = 1) THEN\nEND", {}, nullptr,
     "Erro na funcao F linha 1. Mensagem: Simbolo não reconhecido :: 1) THEN"},
    {"while", "I := 0\nS := 0\nWHILE (I < 5) DO\nI := I + 1\nS := S + I\nEND\nRESULT := S", {}, "15", nullptr},
    {"while falso com else", "I := 9\nWHILE (I < 5) DO\nRESULT := \"corpo\"\nELSE\nRESULT := \"senao\"\nEND", {}, "senao",
     nullptr},
    {"blocos aninhados pulados",
     "RESULT := \"\"\nIF (1 = 2) THEN\nIF (1 = 1) THEN\nRESULT := \"x\"\nELSE\nRESULT := \"y\"\nEND\n"
     "WHILE (1 = 1) DO\nRESULT := \"z\"\nEND\nELSE\nRESULT := RESULT || \"fora\"\nEND",
     {}, "fora", nullptr},
    {"while aninhado", "I := 0\nN := 0\nWHILE (I < 3) DO\nI := I + 1\nJ := 0\nWHILE (J < 2) DO\nJ := J + 1\nN := N + 1\nEND\nEND\n"
                       "RESULT := N",
     {}, "6", nullptr},
    {"exit", "RESULT := 1\nEXIT\nRESULT := 2", {}, "1", nullptr},
    {"comentarios e linhas vazias", "// RESULT := 9\n\n   \nRESULT := 4", {}, "4", nullptr},
    {"else sem bloco", "ELSE", {}, nullptr, "Erro na funcao F linha 1. Mensagem: ELSE/END sem bloco aberto"},
    {"end sem bloco", "RESULT := 1\nEND", {}, nullptr, "Erro na funcao F linha 2. Mensagem: ELSE/END sem bloco aberto"},
    {"nome fora de comparacao vale zero", "X := 5\nRESULT := 0\nIF X THEN\nRESULT := 1\nEND", {}, "0", nullptr},
    {"comparacao com parenteses internos", "IF (A + (B) = 3) THEN\nEND", {1, 2}, nullptr,
     "Erro na funcao F linha 1. Mensagem: Comparação com parênteses internos na condição: (A + (B) = 3)"},
    {"atribuicao sem nome", "RESULT := 1\n := 2", {}, nullptr,
     "Erro na funcao F linha 2. Mensagem: Atribuição sem nome de variável: := 2"},
    {"simbolo desconhecido", "RESULT := Z", {}, nullptr, "Erro na funcao F linha 1. Mensagem: Simbolo não reconhecido :: Z"},
    {"argumentos que faltam sao nulos", "RESULT := B = NULL", {1}, "1", nullptr},
    {"true false null", "RESULT := TRUE || FALSE || TRUE", {}, "2", nullptr},
    // Built-ins.
    {"monthstr 1", "RESULT := __MONTHSTR(1)", {}, "Janeiro", nullptr},
    {"monthstr 12", "RESULT := __MONTHSTR(12)", {}, "Dezembro", nullptr},
    {"monthstr 3", "RESULT := __monthstr(3)", {}, "Março", nullptr},
    {"monthstr fora", "RESULT := __MONTHSTR(13)", {}, nullptr, "Erro na funcao F linha 1. Mensagem: Mês inválido: 13"},
    {"roundbymask 2,345", "RESULT := __ROUNDBYMASK(\"0.00\", 2.345)", {}, "2,35", nullptr},
    {"roundbymask 2,5", "RESULT := __ROUNDBYMASK(\"0\", 2.5)", {}, "3", nullptr},
    {"roundbymask -1,6", "RESULT := __ROUNDBYMASK(\"0\", A)", {-1.6}, "-2", nullptr},
    {"roundbymask -2,5", "RESULT := __ROUNDBYMASK(\"0\", A)", {-2.5}, "-3", nullptr},
    {"roundbymask 2,675", "RESULT := __ROUNDBYMASK(\"#,##0.00\", 2.675)", {}, "2,68", nullptr},
    {"sql_string", "RESULT := __SQL_STRING(A)", {QStringLiteral("d'agua")}, "'d''agua'", nullptr},
    {"sql_date texto", "RESULT := __SQL_DATE(\"31/01/2024\")", {}, "'01/31/2024'", nullptr},
    {"sql_date data", "RESULT := __SQL_DATE(A)", {QDate(2024, 2, 5)}, "'02/05/2024'", nullptr},
    {"formatdatetime", "RESULT := __FORMATDATETIME(\"dd/mm/yyyy hh:nn\", A)",
     {QDateTime(QDate(2024, 3, 7), QTime(9, 5))}, "07/03/2024 09:05", nullptr},
    {"formatdatetime nomes", "RESULT := __FORMATDATETIME(\"dddd, d 'de' mmmm\", A)", {QDate(2024, 3, 7)},
     "quinta-feira, 7 de março", nullptr},
    {"formatfloat", "RESULT := __FORMATFLOAT(\"#,##0.00\", 1234.5)", {}, "1.234,50", nullptr},
    {"str", "RESULT := __STR(A)", {7.0}, "7", nullptr},
    {"fmtmasktext", "RESULT := __FMTMASKTEXT(\"99.999-999\", \"12345678\")", {}, "12.345-678", nullptr},
    {"strrepl sem caixa", "RESULT := __STRREPL(\"Abc abc\", \"ABC\", \"x\")", {}, "x x", nullptr},
    {"strtodate", "RESULT := __STRTODATE(\"31/01/2024\")", {}, "31/01/2024", nullptr},
    {"strtodate invalida", "RESULT := __STRTODATE(\"31/02/2024\")", {}, nullptr,
     "Erro na funcao F linha 1. Mensagem: '31/02/2024' não é uma data válida."},
    {"chr", "RESULT := __CHR(65) || __CHR(\"66\")", {}, "AB", nullptr},
    {"int", "RESULT := __INT(\"12\") || 1", {}, "13", nullptr},
    {"int de texto decimal", "RESULT := __INT(\"1,5\")", {}, nullptr,
     "Erro na funcao F linha 1. Mensagem: '1,5' não é um valor inteiro válido."},
    {"float", "RESULT := __FLOAT(\"1,25\") || 1", {}, "2,25", nullptr},
    {"copy", "RESULT := __COPY(\"abcdef\", 2, 3)", {}, "bcd", nullptr},
    {"copy alem do fim", "RESULT := __COPY(\"abc\", 5, 3)", {}, "", nullptr},
    {"upper lower", "RESULT := __UPPER(\"ação\") || __LOWER(\"ÉX\")", {}, "AÇÃOéx", nullptr},
    {"abs", "RESULT := __ABS(A)", {-2.5}, "2,5", nullptr},
    {"strlen", "RESULT := __STRLEN(\"ação\")", {}, "4", nullptr},
    {"funcao desconhecida sem anfitriao", "RESULT := NAOEXISTE(1)", {}, "", nullptr},
};

class GRFuncoesTabela : public ::testing::TestWithParam<TCaso> {};

// An expected error must match the whole message. Otherwise the run must end with no error and
// RESULT's text must match. The case name is streamed with every failure.
TEST_P(GRFuncoesTabela, ResultadoOuErro)
{
    const TCaso& caso = GetParam();
    const TResultado r = Executa(Fonte(caso.Corpo), caso.Args);
    if (caso.Erro) {
        EXPECT_EQ(r.Erro, QString::fromUtf8(caso.Erro)) << caso.Nome;
    } else {
        EXPECT_EQ(r.Erro, QString()) << caso.Nome;
        EXPECT_EQ(GRVarText(r.Valor), QString::fromUtf8(caso.Texto)) << caso.Nome;
    }
}

// Test names come from Nome, so two cases whose names map to the same text would clash.
INSTANTIATE_TEST_SUITE_P(Linguagem, GRFuncoesTabela, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<TCaso>& info) {
                             // Every character that is not an ASCII letter or digit becomes '_':
                             // "roundbymask 2,345" becomes "roundbymask_2_345".
                             QString nome = QString::fromUtf8(info.param.Nome);
                             for (QChar& c : nome) {
                                 // isLetterOrNumber accepts letters such as 'ç', so the code above
                                 // 127 check turns those into '_' as well.
                                 if (!c.isLetterOrNumber() || c.unicode() > 127)
                                     c = QLatin1Char('_');
                             }
                             return nome.toStdString();
                         });

// "RESULT := 1 + 1" must come back as TKxDecimal, not as a double or an integer.
TEST(GRFuncoes, ResultadosDeTipoCertoESemDeclaracaoRecusado)
{
    // Arithmetic gives currency (ten-thousandths), a literal a float, a
    // comparison an integer, a missing value Null.
    EXPECT_EQ(Executa(Fonte("RESULT := 1 + 1")).Valor.metaType(), QMetaType::fromType<TKxDecimal>());
    EXPECT_EQ(Executa(Fonte("RESULT := 1.5")).Valor.metaType().id(), QMetaType::Double);
    // A comparison compares equal to QVariant(1), an integer true.
    EXPECT_EQ(Executa(Fonte("RESULT := 1 = 1")).Valor, QVariant(1));
    // Only A is passed, so B is Null.
    EXPECT_TRUE(GRIsNull(Executa(Fonte("RESULT := B"), {1}).Valor));
    // RESULT is never assigned, so it stays Null.
    EXPECT_TRUE(GRIsNull(Executa(Fonte("X := 1")).Valor));

    // A source with no FUNCTION declaration is refused with this message instead of being run.
    const TResultado semDeclaracao = Executa(QStringLiteral("RESULT := 1"));
    EXPECT_TRUE(semDeclaracao.Erro.startsWith(QStringLiteral("Declaracao da função não encontrado. (Function")))
        << semDeclaracao.Erro.toStdString();
    // The name is found past a comment line and leading spaces, with a lower-case "function" and a
    // space before "(", and comes back upper-cased.
    EXPECT_EQ(TGRFunction::ExtractFunctionName(QStringLiteral("// x\n  function Soma (A)\nRESULT := A")),
              QStringLiteral("SOMA"));
}

TEST(GRFuncoes, BibliotecaVariaveisPublicasEContagem)
{
    TGRFunctionSourceList biblioteca;
    // SOMA3 returns whether its third parameter is Null, which shows how argument counts are
    // matched to parameters.
    biblioteca.AddSource(QStringLiteral("SOMA3"), QStringLiteral("FUNCTION SOMA3(A, B, C)\nRESULT := C = NULL"));
    // Gives a library function the name of a built-in, so the __UPPER call below reaches this one
    // and returns "lib".
    biblioteca.AddSource(QStringLiteral("__UPPER"), QStringLiteral("FUNCTION __UPPER(T)\nRESULT := \"lib\""));
    // FAT(5) = 5 * 4 * 3 * 2 * 1 = 120, with each level calling the next through M.
    biblioteca.AddSource(QStringLiteral("FAT"),
                         QStringLiteral("FUNCTION FAT(N)\nRESULT := 1\nIF (N > 1) THEN\nM := N - 1\n"
                                        "X := FAT(M)\nRESULT := N * X\nEND"));
    // Calls itself with no way out, for the nesting limit check below.
    biblioteca.AddSource(QStringLiteral("SEMFIM"), QStringLiteral("FUNCTION SEMFIM()\nRESULT := SEMFIM()"));
    TGRProgram programa;
    // biblioteca is declared before programa, so it is alive for every call made through programa.
    programa.SetLibrary(&biblioteca);

    // Fewer arguments than parameters: Null; more: ignored. A library
    // function hides a built-in of its name; calls nest.
    EXPECT_EQ(GRVarText(Executa(programa, Fonte("RESULT := soma3(1)")).Valor), QStringLiteral("1"));
    EXPECT_EQ(GRVarText(Executa(programa, Fonte("RESULT := SOMA3(1, 2, 3, 4)")).Valor), QStringLiteral("0"));
    EXPECT_EQ(GRVarText(Executa(programa, Fonte("RESULT := __UPPER(\"x\")")).Valor), QStringLiteral("lib"));
    EXPECT_EQ(GRVarText(Executa(programa, Fonte("RESULT := FAT(5)")).Valor), QStringLiteral("120"));
    QVariant valor;
    // Surrounding spaces and case are ignored in the name: " fat " runs FAT, and 3! = 6. An
    // unknown name returns false.
    EXPECT_TRUE(programa.RunLibraryFunction(QStringLiteral(" fat "), {3}, valor));
    EXPECT_EQ(GRVarText(valor), QStringLiteral("6"));
    EXPECT_FALSE(programa.RunLibraryFunction(QStringLiteral("NENHUMA"), {}, valor));

    // Endless recursion ends with an error, not a crashed program.
    const TResultado semFim = Executa(programa, Fonte("RESULT := SEMFIM()"));
    EXPECT_TRUE(semFim.Erro.contains(QStringLiteral("chamadas de função aninhadas"))) << semFim.Erro.toStdString();
    // After the nesting error the call stack is empty again.
    EXPECT_EQ(programa.CallStack()->Count(), 0);

    // Public variables live as long as the program.
    Executa(programa, Fonte("__SETPUBLICVAR(\"Total\", 42)"));
    EXPECT_EQ(GRVarText(Executa(programa, Fonte("RESULT := __GETPUBLICVAR(\"TOTAL\")")).Valor), QStringLiteral("42"));
    EXPECT_TRUE(GRIsNull(Executa(programa, Fonte("RESULT := __GETPUBLICVAR(\"OUTRA\")")).Valor));

    // Every statement and expression text counts; a failed run counts nothing.
    TGRProgram contado;
    Executa(contado, QStringLiteral("FUNCTION G()\nRESULT := 1 || 2"));
    EXPECT_EQ(contado.PassCount(), 5);  // declaration, assignment, its right part, 1 and 2
    // This run fails on Z, and PassCount stays 5.
    Executa(contado, QStringLiteral("FUNCTION G()\nRESULT := Z"));
    EXPECT_EQ(contado.PassCount(), 5);
}

TEST(GRFuncoes, AnfitriaoRespondeOQueNinguemConhece)
{
    TGRProgram programa;
    QStringList pedidos;
    // Records each request as "name:first parameter" and answers every one with "anfitriao".
    programa.OnRequestExternalFunction = [&](const QString& nome, const QVariantList& params, QVariant& resultado) {
        pedidos << nome + QLatin1Char(':') + GRVarText(params.value(0));
        resultado = QStringLiteral("anfitriao");
    };
    EXPECT_EQ(GRVarText(Executa(programa, Fonte("RESULT := GETPROP(\"Texto1\")")).Valor), QStringLiteral("anfitriao"));
    // A built-in is answered without asking the host, so pedidos holds only the GETPROP request.
    EXPECT_EQ(GRVarText(Executa(programa, Fonte("RESULT := __STRLEN(\"abc\")")).Valor), QStringLiteral("3"));
    EXPECT_EQ(pedidos, QStringList({QStringLiteral("GETPROP:Texto1")}));
}

// A debugger that answers each stop with the next scripted key and records
// where it stopped.
class TDepuradorRoteirizado final : public TGRFunctionDebugger {
public:
    explicit TDepuradorRoteirizado(QList<int> teclas) : Teclas(std::move(teclas)) {}
    // Each stop is recorded as "function:source line", with "!" added when an error caused it. The
    // answer is the next scripted key, and F9 once the script runs out, so a short script still
    // lets the run finish.
    int Stop(TGRProgram&, TGRFunction& function, int line, const QString& error) override
    {
        Paradas << function.Name() + QLatin1Char(':') + QString::number(line) + (error.isEmpty() ? QString() : QStringLiteral("!"));
        Erros << error;
        if (Teclas.isEmpty())
            return Qt::Key_F9;
        return Teclas.takeFirst();
    }
    // Counts the calls, so tests can check how often the program hid or closed the debugger.
    void HideDebugger() override { ++Escondido; }
    void CloseDebugger() override { ++Fechado; }

    QList<int> Teclas;
    QStringList Paradas;
    QStringList Erros;
    int Escondido = 0;
    int Fechado = 0;
};

class GRFuncoesDepurador : public ::testing::Test {
protected:
    void Instala(QList<int> teclas)
    {
        // DebuggerFactory is static and shared by every TGRProgram. Each debugger it builds gets
        // its own copy of teclas, and m_depurador points at the latest one built.
        TGRProgram::DebuggerFactory = [this, teclas](TGRProgram*) {
            auto depurador = std::make_unique<TDepuradorRoteirizado>(teclas);
            m_depurador = depurador.get();
            return depurador;
        };
    }
    // Resetting the static factory keeps the scripted debugger out of later tests, such as
    // SemDepuradorOErroEncerraNaHora, which expects none.
    void TearDown() override { TGRProgram::DebuggerFactory = nullptr; }

    TDepuradorRoteirizado* m_depurador = nullptr;
};

TEST_F(GRFuncoesDepurador, ErroComRepeticaoRodaALinhaDeNovo)
{
    Instala({Qt::Key_F7});
    TGRProgram programa;
    int chamadas = 0;
    // The first host call throws and the second answers, so the test can see that the line is run
    // again.
    programa.OnRequestExternalFunction = [&](const QString&, const QVariantList&, QVariant& resultado) {
        if (++chamadas == 1)
            throw EKxError(QStringLiteral("ainda não"));
        resultado = QStringLiteral("agora");
    };
    const TResultado r = Executa(programa, Fonte("X := 1\nRESULT := HOST()"));
    EXPECT_EQ(r.Erro, QString());
    EXPECT_EQ(GRVarText(r.Valor), QStringLiteral("agora"));
    EXPECT_EQ(chamadas, 2);
    ASSERT_NE(m_depurador, nullptr);
    // The stop of the error, then the line run again (F7 steps on).
    EXPECT_EQ(m_depurador->Paradas, QStringList({QStringLiteral("F:3!"), QStringLiteral("F:3")}));
    // Stop receives the bare message, without the "Erro na funcao" wrapping.
    EXPECT_EQ(m_depurador->Erros.value(0), QStringLiteral("ainda não"));
}

TEST_F(GRFuncoesDepurador, F2EncerraComAMensagemEmbrulhada)
{
    Instala({Qt::Key_F2});
    TGRProgram programa;
    const TResultado r = Executa(programa, Fonte("RESULT := 1\nRESULT := Z"));
    EXPECT_EQ(r.Erro, QStringLiteral("Erro na funcao F linha 2. Mensagem: Simbolo não reconhecido :: Z"));
    ASSERT_NE(m_depurador, nullptr);
    EXPECT_EQ(m_depurador->Paradas, QStringList({QStringLiteral("F:3!")}));
    EXPECT_EQ(m_depurador->Fechado, 1);
}

TEST_F(GRFuncoesDepurador, ArrobaDebugParaPassoAPassoEF9Segue)
{
    Instala({Qt::Key_F7, Qt::Key_F7, Qt::Key_F9});
    TGRProgram programa;
    const TResultado r = Executa(programa, Fonte("@DEBUG\nA := 1\nB := 2\nC := 3\nRESULT := A || B || C"));
    EXPECT_EQ(r.Erro, QString());
    EXPECT_EQ(GRVarText(r.Valor), QStringLiteral("6"));
    ASSERT_NE(m_depurador, nullptr);
    EXPECT_EQ(m_depurador->Paradas, QStringList({QStringLiteral("F:3"), QStringLiteral("F:4"), QStringLiteral("F:5")}));
    EXPECT_EQ(m_depurador->Escondido, 1);
    // After the run the program's Debug flag is off again.
    EXPECT_FALSE(programa.Debug());
}

TEST_F(GRFuncoesDepurador, F8PassaPorCimaDaFuncaoChamadaEF7EntraNela)
{
    TGRFunctionSourceList biblioteca;
    biblioteca.AddSource(QStringLiteral("DOBRO"), QStringLiteral("FUNCTION DOBRO(N)\nX := N * 2\nRESULT := X"));
    const QString fonte = Fonte("@DEBUG\nA := DOBRO(2)\nRESULT := A");

    // F8 at F:3 steps over the DOBRO call to F:4, and F8 there ends F, so the scripted F9 is never
    // asked for.
    Instala({Qt::Key_F8, Qt::Key_F8, Qt::Key_F9});
    {
        TGRProgram programa;
        programa.SetLibrary(&biblioteca);
        EXPECT_EQ(GRVarText(Executa(programa, fonte).Valor), QStringLiteral("4"));
        EXPECT_EQ(m_depurador->Paradas, QStringList({QStringLiteral("F:3"), QStringLiteral("F:4")}));
    }
    Instala({Qt::Key_F7, Qt::Key_F7, Qt::Key_F7, Qt::Key_F7, Qt::Key_F9});
    {
        TGRProgram programa;
        programa.SetLibrary(&biblioteca);
        EXPECT_EQ(GRVarText(Executa(programa, fonte).Valor), QStringLiteral("4"));
        EXPECT_EQ(m_depurador->Paradas, QStringList({QStringLiteral("F:3"), QStringLiteral("DOBRO:1"),
                                                     QStringLiteral("DOBRO:2"), QStringLiteral("DOBRO:3"),
                                                     QStringLiteral("F:4")}));
    }
}

TEST(GRFuncoes, SemDepuradorOErroEncerraNaHora)
{
    TGRProgram programa;
    // With no factory installed, @DEBUG and the error do not stop. The run ends at once with the
    // wrapped message, and the program's Debug flag is off and its call stack empty afterwards.
    const TResultado r = Executa(programa, Fonte("@DEBUG\nRESULT := Z"));
    EXPECT_EQ(r.Erro, QStringLiteral("Erro na funcao F linha 2. Mensagem: Simbolo não reconhecido :: Z"));
    EXPECT_FALSE(programa.Debug());
    EXPECT_EQ(programa.CallStack()->Count(), 0);
}

} // namespace
