/*
 * Checks that data modules registered by name are made once per name, and only after a successful
 * login, when the logged user's id is already in the runtime info.
 */
#include "startup_fixture.h"

namespace {

// What the registered data module saw when it was made.
int s_criados = 0;
int s_usuarioAoCriar = 0;

void RegistraModuloDeTeste()
{
    KovaRegistraModuloDados(QStringLiteral("DmTeste"), [] {
        ++s_criados;
        // Capturing the id here shows whether the login had already happened when the module was
        // made.
        s_usuarioAoCriar = RunTimeInfo()->GetERPInfo()->IdCooperador;
    });
}

} // namespace

TEST_F(StartupFixture, AreasDataModulesAreMadeAfterTheLogin)
{
    s_criados = 0;
    s_usuarioAoCriar = 0;
    RegistraModuloDeTeste();
    RegistraModuloDeTeste();  // registered again: still one module
    TMain* main = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(s_criados, 1);
    EXPECT_EQ(s_usuarioAoCriar, 1);
}

TEST_F(StartupFixture, AreasDataModulesAreNotMadeWithoutALogin)
{
    s_criados = 0;
    RegistraModuloDeTeste();
    // A wrong password makes Inicia return nullptr, and the factory is never called.
    EXPECT_EQ(Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:errada")}), nullptr);
    EXPECT_EQ(s_criados, 0);
}
